// Names that travel: zip entry names made safe for every system, and GLDF
// member names decoded as their archive's writer meant them.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { unzipSync, zipSync } from "fflate";
import { memberNames, zipEntryNames } from "../page/names.js";

describe("zip entry names", () => {
  const cases = [
    // output paths, entry names
    [["evil.gldf/../../../../etc/evil.ies"], ["evil.gldf_etc_evil.ies"]],
    [["evil.gldf//abs/evil2.ies", "/abs.ies", "C:\\win\\x.ies"], ["evil.gldf_abs_evil2.ies", "abs.ies", "C__win_x.ies"]],
    [["lamps/sub/three.i00", "product.gldf/ldc/lamp.ies"], ["lamps_sub_three.i00", "product.gldf_ldc_lamp.ies"]],
    [['a<b>:"c|d?*.ies', "tab\there\u0001\u007f.ies"], ["a_b___c_d__.ies", "tab_here__.ies"]],
    [["dots./x.ies", "end. .ies", "..", "./."], ["dots_x.ies", "end. .ies", "output", "output (2)"]],
    [["CON.ies", "lpt1", "nul.i00", "console.ies"], ["_CON.ies", "_lpt1", "_nul.i00", "console.ies"]],
    [["x.ies", "X.ies", "x.ies", "d/x.ies"], ["x.ies", "X (2).ies", "x (3).ies", "d_x.ies"]],
    [["Lämpchen ✓.ies"], ["Lämpchen ✓.ies"]],
    [[`${"n".repeat(300)}.i01`], [`${"n".repeat(196)}.i01`]],
  ];
  for (const [paths, expected] of cases) {
    test(paths.join(" | "), () => assert.deepEqual(zipEntryNames(paths), expected));
  }
});

// A zip whose member named `placeholder` is renamed to the bytes `raw` in
// its local and central headers (fflate writes ASCII names without the UTF-8 flag).
function renamed(files, placeholder, raw) {
  const zip = zipSync(files);
  const from = new TextEncoder().encode(placeholder);
  assert.equal(from.length, raw.length);
  let found = 0;
  for (let i = 0; i + from.length <= zip.length; ++i) {
    if (from.every((b, j) => zip[i + j] === b)) { zip.set(raw, i); ++found; }
  }
  assert.equal(found, 2);
  return zip;
}

test("GLDF member names: code page 437 without the UTF-8 flag, UTF-8 with it", () => {
  const bytes = new Uint8Array([1, 2, 3]);
  const raw = new Uint8Array([...new TextEncoder().encode("ldc/Leuchte_"), 0x81, 0x94, 0xe1, 0x2e, 0x6c, 0x64, 0x74]);
  const zip = renamed({ "ldc/Leuchte_XYZ.ldt": bytes, "ldc/Lämpchen.ldt": bytes, "plain.ldt": bytes },
    "ldc/Leuchte_XYZ.ldt", raw);
  const names = memberNames(zip);
  const fflateNames = Object.keys(unzipSync(zip)).sort();
  assert.deepEqual(fflateNames.map((name) => names.get(name) ?? name),
    ["ldc/Leuchte_üöß.ldt", "ldc/Lämpchen.ldt", "plain.ldt"].sort());
  assert.deepEqual(memberNames(new Uint8Array(40)), new Map(), "not a zip: no names");
});
