// Names that travel: zip entry names made safe for every system, and GLDF
// member names decoded as their archive's writer meant them.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { unzipSync, zipSync } from "fflate";
import { memberNames, zipEntryNames } from "../page/names.js";

// The table of safe names the C++ tests read too: in each group, the paths
// named in one zip and the name each gets.
function safeNameGroups() {
  const table = readFileSync(new URL("../../tests/data/safe_names.tsv", import.meta.url), "utf8");
  const unescaped = (field) => field.replace(/\\u\{([0-9a-fA-F]+)\}|\\\\/g,
    (escape, hex) => (hex ? String.fromCodePoint(Number.parseInt(hex, 16)) : "\\"));
  return table.split("\n").filter((line) => line !== "" && !line.startsWith("#")).map((line) => {
    const [description, ...fields] = line.split("\t").map(unescaped);
    const arrow = fields.indexOf("=>");
    assert.ok(arrow > 0 && fields.length === 2 * arrow + 1, `a row of paths, "=>" and as many names: ${line}`);
    return [description, fields.slice(0, arrow), fields.slice(arrow + 1)];
  });
}

describe("zip entry names", () => {
  const groups = [...safeNameGroups(),
    // Each 😀 is two UTF-16 units: the cut at 196 would split the 98th.
    ["a name cut at 200 units keeps its last character whole", [`a${"😀".repeat(150)}.ies`],
      [`a${"😀".repeat(97)}.ies`]]];
  for (const [description, paths, expected] of groups) {
    test(description, () => assert.deepEqual(zipEntryNames(paths), expected));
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
