// The npm module in node against the native command line: the same outputs,
// named the same, for every input the command line converts, and a refusal
// with a reason for every input it refuses.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { zipSync } from "fflate";
import { containerMemberPaths } from "../page/names.js";
import {
  corpusDir, corpusIesDir, examplesDir, firstDifference, fixtureDir, hasCorpus, hasIesCorpus, loadModule, npmDir,
  ownFixtureDir, runNative,
} from "./support.mjs";

const createCandorix = await loadModule();
const { full } = await import(pathToFileURL(path.join(npmDir, "node.js")).href);
const candorix = await createCandorix();

// The module and the command line agree on `bytes` named `name`, with the
// edition `lm63` (the default when undefined) given to both.
function assertSameAsNative(bytes, name, lm63) {
  const native = runNative(bytes, name, lm63 === undefined ? [] : [`--lm63=${lm63}`]);
  const result = lm63 === undefined ? candorix.convert(bytes, name) : candorix.convert(bytes, name, { lm63 });
  if (native.status !== 0) {
    assert.deepEqual(native.messages, [`Could not read file ${name}`], name);
    assert.equal(result.ok, false, `${name}: refused by the command line, converted by the module`);
    assert.deepEqual(result.outputs, [], name);
    assert.ok(result.reason.length > 0, `${name}: a refusal without a reason`);
    // The command line gives the same reason and line on standard error.
    const where = result.line === 0 ? "" : `:${result.line}`;
    assert.equal(native.stderr, `candorix: ${name}${where}: ${result.reason}\n`, name);
    return result;
  }
  assert.equal(result.ok, true, `${name}: converted by the command line, refused by the module: ` +
    `${result.reason} (line ${result.line})`);
  // Standard error holds the notes of an LM-63 input and nothing else.
  assert.equal(native.stderr, result.notes.map((note) => `candorix: ${name}: ${note}\n`).join(""), name);
  assert.deepEqual(result.outputs.map((o) => o.path), native.outputs.map((o) => o.path), name);
  result.outputs.forEach((output, i) => {
    assert.ok(output.bytes instanceof Uint8Array);
    assert.equal(firstDifference(output.bytes, native.outputs[i].bytes), null, `${name}: ${output.path}`);
  });
  return result;
}

const file = (dir, name) => new Uint8Array(readFileSync(path.join(dir, name)));
const example = file(examplesDir, "linea1200.ldt");

describe("outputs equal the command line's", () => {
  test("benchmark fixtures, the example and the test fixtures", () => {
    for (const [dir, name] of [
      [fixtureDir, "small.ldt"], [fixtureDir, "typical.ldt"], [fixtureDir, "big.ldt"],
      [examplesDir, "linea1200.ldt"], [ownFixtureDir, "three_lamp_sets.ldt"],
      [ownFixtureDir, "ends_early.ldt"],
    ]) {
      assertSameAsNative(file(dir, name), name);
    }
  });

  test("LM-63 files give the command line's EULUMDAT file", () => {
    const seeds = path.join(examplesDir, "..", "fuzz", "lm63_seeds");
    for (const name of ["e2002_sym0.ies", "e2019_sym2.ies", "e1995_absolute_sym3.ies", "refused_type_b_short.ies"]) {
      const result = assertSameAsNative(file(seeds, name), name);
      if (result.ok) {
        assert.equal(result.sourceFormat, "LM-63", name);
        assert.deepEqual(result.outputs.map((o) => o.path), [name.replace(/\.ies$/, ".ldt")], name);
      }
    }
    assert.equal(candorix.convert(example).sourceFormat, "EULUMDAT");
  });

  test("every LM-63 file of the published corpus", { skip: !hasIesCorpus && "no LM-63 corpus beside the repository" }, () => {
    let converted = 0;
    let noted = 0;
    for (const name of readdirSync(corpusIesDir).sort()) {
      const result = assertSameAsNative(file(corpusIesDir, name), `lamps/${name}`);
      if (!result.ok) continue;
      ++converted;
      assert.equal(result.sourceFormat, "LM-63", name);
      if (result.notes.length > 0) ++noted;
    }
    console.log(`LM-63 corpus: ${converted} converted, ${noted} of them with notes`);
    assert.ok(converted > 0);
  });

  test("every file of the published corpus", { skip: !hasCorpus && "no corpus beside the repository" }, () => {
    let converted = 0;
    let refused = 0;
    for (const name of readdirSync(corpusDir).sort()) {
      const result = assertSameAsNative(file(corpusDir, name), `lamps/${name}`);
      if (result.ok) {
        ++converted;
        const { record } = result;
        assert.equal(record.cAngles.length, record.cPlaneCount, name);
        assert.equal(record.gammaAngles.length, record.gammaCount, name);
        assert.equal(record.intensities.length, record.storedPlaneCount * record.gammaCount, name);
        assert.equal(record.lampSets.length, Math.max(record.lampSetCount, 0), name);
      } else {
        ++refused;
      }
    }
    console.log(`corpus: ${converted} converted, ${refused} refused by both`);
    assert.ok(converted > 0);
  });

  test("every edition: { lm63 } gives the command line's --lm63 outputs and names", () => {
    const three = file(ownFixtureDir, "three_lamp_sets.ldt");
    for (const lm63 of [1995, 2002, 2019]) {
      for (const [dir, name] of [[fixtureDir, "typical.ldt"], [examplesDir, "linea1200.ldt"],
        [ownFixtureDir, "three_lamp_sets.ldt"]]) {
        assertSameAsNative(file(dir, name), name, lm63);
      }
      if (hasCorpus) {
        for (const name of readdirSync(corpusDir).sort()) assertSameAsNative(file(corpusDir, name), name, lm63);
      }
    }
    assert.deepEqual(candorix.convert(three, "lamp.ldt", { lm63: 2019 }).outputs.map((o) => o.path),
      ["lamp_00.ies", "lamp_01.ies", "lamp_02.ies"]);
    const defaults = candorix.convert(three, "lamp.ldt").outputs;
    assert.deepEqual(candorix.convert(three, "lamp.ldt", { lm63: 1995 }).outputs, defaults);
    for (const lm63 of [2000, "2019", 0, null]) {
      if (lm63 === null) {
        assert.deepEqual(candorix.convert(three, "lamp.ldt", { lm63 }).outputs, defaults);
        continue;
      }
      assert.throws(() => candorix.convert(three, "lamp.ldt", { lm63 }), RangeError, String(lm63));
    }
  });

  test("paths: quoted and named as the command line does, passed as UTF-8", () => {
    for (const name of ["Lämpchen ø 💡.ldt", "rev1.2/lamp", "lamp.old.ldt", "abc.", ".ldt",
      "c:\\dir\\lamp.ldt", "deep/er/dir/x.LDT"]) {
      const result = assertSameAsNative(example, name);
      assert.equal(result.outputs.length, 1, name);
    }
  });
});

describe("containerOutputPaths", () => {
  // Each container converted by the command line, and member by member by
  // the module: the outputs' names the module gives (its members' paths
  // from the page's safe names) are the ones the command line writes, in
  // order, and their bytes the same.
  const three = file(ownFixtureDir, "three_lamp_sets.ldt");
  const ies = file(path.join(ownFixtureDir, "..", "..", "..", "fuzz", "lm63_seeds"), "e2002_sym0.ies");
  const cut = file(ownFixtureDir, "ends_early.ldt");
  const cases = [
    // Names the same but for case, an .ies member holding EULUMDAT, an LM-63 member, a refused one.
    ["dir/clash.gldf", [], { "A.LDT": example, "a.ies": example, "a.ldt": example, "ldc/sym0.ies": ies,
      "ldc/cut.ldt": cut }],
    // Lamp-set numbers of each edition meeting other members' names.
    ["p.gldf", [], { "x.ldt": three, "X.IES": three, "x.i00": example }],
    ["p.gldf", ["--lm63=2019"], { "x.ldt": three, "x_00.ldt": example, "X_01.IES": example }],
    ["c:\\gldf\\p.gldf", ["--lm63=2002"], { "x.ldt": three, "ldc/../x_02.ldt": example }],
    // Names that climb out, hold what Windows can't store, or are a device's.
    ["a b/ü.gldf", [], { "../../etc/passwd.ldt": example, "ldc/a<b>?.ldt": example, "CON.ldt": ies,
      "ldc/lamp.ldt": example, "LDC/LAMP.ldt": example }],
  ];
  test("name each container's outputs as the command line does", () => {
    for (const [container, args, members] of cases) {
      const native = runNative(new Uint8Array(zipSync(members)), container, args);
      const lm63 = args.length === 0 ? 1995 : Number(args[0].slice("--lm63=".length));
      // The members converted: those named .ldt or .ies, by name.
      const names = Object.keys(members).filter((name) => /\.(ldt|ies)$/i.test(name)).sort();
      const results = names.map((name) => candorix.convert(members[name], `${container}/${name}`, { lm63 }));
      const paths = containerMemberPaths(container, names);
      const named = candorix.containerOutputPaths(results.map((result, i) => ({ path: paths[i],
        sourceFormat: result.sourceFormat ?? "EULUMDAT", outputCount: result.outputs.length })), { lm63 });
      assert.deepEqual(named.flat(), native.outputs.map((o) => o.path), container);
      // The bytes quote the member's path inside the container, as the command line's do.
      const outputs = results.flatMap((result) => result.outputs);
      outputs.forEach((output, i) => assert.equal(firstDifference(output.bytes, native.outputs[i].bytes), null,
        `${container}: ${native.outputs[i].path}`));
    }
    assert.deepEqual(candorix.containerOutputPaths([
      { path: "dir/p.gldf_lamp.ldt", sourceFormat: "EULUMDAT", outputCount: 2 },
      { path: "dir/p.gldf_LAMP (2).ldt", sourceFormat: "EULUMDAT", outputCount: 0 },
      { path: "dir/p.gldf_lamp.ies", sourceFormat: "LM-63", outputCount: 1 },
      { path: "dir/p.gldf_LAMP.I00.ldt", sourceFormat: "EULUMDAT", outputCount: 1 },
      { path: "dir/p.gldf_lamp.i00", sourceFormat: "LM-63", outputCount: 1 }], { lm63: 1995 }), [
      ["dir/p.gldf_lamp.i00", "dir/p.gldf_lamp.i01"], [], ["dir/p.gldf_lamp.ldt"],
      ["dir/p.gldf_LAMP.I00.ies"], ["dir/p.gldf_lamp (2).ldt"]]);
    assert.throws(() => candorix.containerOutputPaths([], { lm63: 2000 }), RangeError);
    assert.throws(() => candorix.containerOutputPaths([{ path: "a\0.ldt", sourceFormat: "EULUMDAT",
      outputCount: 1 }]), RangeError);
  });
});

// The example with some lines replaced: { lineNumber (1-based): text }.
function withLines(replacements) {
  const lines = Buffer.from(example).toString("latin1").split("\r\n");
  for (const [number, text] of Object.entries(replacements)) lines[Number(number) - 1] = text;
  return new Uint8Array(Buffer.from(lines.join("\r\n"), "latin1"));
}

describe("the result", () => {
  test("notes what the EULUMDAT file of an LM-63 input does not hold as it has it", () => {
    const ies = (luminaire, lumens) => new TextEncoder().encode(["IESNA:LM-63-2002", `[LUMINAIRE] ${luminaire}`,
      "TILT=NONE", `1 ${lumens} 1 3 1 1 2 0 0 0`, "1 1 10", "0 45 90", "0", "100 50 0", ""].join("\r\n"));
    const cut = "[LUMINAIRE]: the luminaire name holds the first 79 of its 100 bytes";
    for (const [what, bytes, notes] of [
      ["none", ies("Downlight", 1000), []],
      ["a text cut", ies("n".repeat(100), 1000), [cut]],
      ["an EULUMDAT input", example, []],
    ]) {
      const result = candorix.convert(bytes, "lamp.ies");
      assert.equal(result.ok, true, what);
      assert.deepEqual(result.notes, notes, what);
      assert.deepEqual(candorix.convert(bytes, "lamp.ies", { record: false }).notes, notes, what);
    }
    const absolute = candorix.convert(ies("n".repeat(100), -1), "lamp.ies");
    assert.equal(absolute.notes.length, 2);
    assert.match(absolute.notes[0], /^absolute photometry: the flux, /);
    assert.equal(absolute.notes[1], cut);
    assert.equal("notes" in candorix.convert(new Uint8Array(0)), false);
  });

  test("holds the record that was read", () => {
    const result = candorix.convert(file(ownFixtureDir, "three_lamp_sets.ldt"), "dir/three.ldt");
    assert.equal(result.ok, true);
    assert.deepEqual(result.outputs.map((o) => o.path), ["dir/three.i00", "dir/three.i01", "dir/three.i02"]);
    const { record } = result;
    assert.equal(result.luminaireName, record.luminaireName);
    assert.deepEqual([record.companyId, record.reportNumber, record.luminaireName, record.luminaireNumber,
      record.fileName, record.dateUser], ["Candorix Lighting / photometric lab / EULUMDAT 1.0", "CL-2026-0412",
      "Linea 1200 recessed linear luminaire, three lamp sets", "LN-1200-840-O", "linea1200_three_lamp_sets.ldt",
      "2026-03-14 / photometry lab"]);
    assert.deepEqual([record.typeIndicator, record.symmetry, record.cPlaneCount, record.gammaCount,
      record.storedPlaneCount, record.lampSetCount], [2, 4, 24, 19, 7, 3]);
    assert.deepEqual([record.cPlaneStep, record.gammaStep, record.downwardFluxFraction,
      record.lightOutputRatio, record.intensityFactor, record.tilt], [15, 5, 100, 62.5, 1, 0]);
    assert.deepEqual([record.luminaireLength, record.luminaireWidth, record.luminaireHeight,
      record.areaLength, record.areaWidth], [1200, 150, 80, 1180, 130]);
    // The colour fields are numbers, "4000K" and "1B" read as 4000 and 1, beside their lines' texts.
    assert.deepEqual(record.lampSets.map((l) => [l.count, l.type, l.totalFlux, l.colourAppearance,
      l.colourAppearanceText, l.colourRendering, l.colourRenderingText, l.wattage]),
    [[2, "T5 HE 28W/840", 5200, 4000, "4000K", 1, "1B", 62],
      [1, "T5 HE 35W/840", 6650, 4000, "4000K", 1, "1B", 78], [2, "T5 HO 54W/830", 8900, 3000, "3000K", 1, "1B", 118]]);
    // Symmetry 4: the rows run C0 to C90; full() gives all 24 planes, C180 as C0 and C105 as C75.
    assert.deepEqual([...record.planeAngles], [0, 15, 30, 45, 60, 75, 90]);
    const circle = full(record);
    assert.deepEqual([...circle.cAngles], [...record.cAngles]);
    const planeOf = (values, c) => [...values.subarray(c * 19, (c + 1) * 19)];
    assert.equal(circle.intensities.length, 24 * 19);
    assert.deepEqual(planeOf(circle.intensities, 12), planeOf(record.intensities, 0));
    assert.deepEqual(planeOf(circle.intensities, 7), planeOf(record.intensities, 5));
    assert.ok(record.directRatios instanceof Float32Array);
    assert.deepEqual([...record.directRatios.slice(0, 2)], [Math.fround(0.45), Math.fround(0.52)]);
    assert.deepEqual([...record.cAngles], Array.from({ length: 24 }, (_, i) => i * 15));
    assert.deepEqual([...record.gammaAngles], Array.from({ length: 19 }, (_, i) => i * 5));
    assert.equal(record.intensities.length, 7 * 19);
    // The luminous area's four heights and the tilt, each a value of its own.
    const heights = candorix.convert(withLines({ 18: "11", 19: "12", 20: "13", 21: "14", 25: "7.5" }), "h.ldt");
    assert.deepEqual([heights.record.areaHeightC0, heights.record.areaHeightC90, heights.record.areaHeightC180,
      heights.record.areaHeightC270, heights.record.tilt], [11, 12, 13, 14, 7.5]);
  });

  test("with { record: false } the same outputs, name and symmetry, without the record", () => {
    for (const [bytes, name] of [[file(ownFixtureDir, "three_lamp_sets.ldt"), "three.ldt"],
      [example, "linea1200.ldt"], [file(ownFixtureDir, "ends_early.ldt"), "ends_early.ldt"]]) {
      const { record, ...full } = candorix.convert(bytes, name);
      assert.deepEqual(candorix.convert(bytes, name, { record: false }), full, name);
      assert.equal(record === undefined, !full.ok, name);
    }
    assert.deepEqual(candorix.convert(example, undefined, { record: false }).outputs.map((o) => o.path),
      ["lamp.ies"]);
  });

  test("the intensities are the file's, row by row", () => {
    const { record } = candorix.convert(example, "linea1200.ldt");
    assert.ok(record.intensities instanceof Float32Array);
    // Rows C0 and C15 begin so in the file.
    assert.deepEqual([...record.intensities.slice(0, 3)], [305, 303.6, 299.4].map(Math.fround));
    assert.deepEqual([...record.intensities.slice(19, 22)], [305, 303.5, 299.2].map(Math.fround));
  });

  test("texts come as UTF-8: UTF-8 kept, Windows-1252 converted", () => {
    const utf8 = Buffer.from("LED 3000K – 90° Ø60", "utf8").toString("latin1");
    const cp1252 = Buffer.from([0x4c, 0x75, 0x6d, 0xe8, 0x72, 0x65, 0x20, 0x80, 0x20, 0x96]).toString("latin1");
    const result = candorix.convert(withLines({ 9: utf8, 1: cp1252, 28: utf8 }), "n.ldt");
    assert.equal(result.record.luminaireName, "LED 3000K – 90° Ø60");
    assert.equal(result.record.companyId, "Lumère € –");
    assert.equal(result.record.lampSets[0].type, "LED 3000K – 90° Ø60");
  });

  test("a byte-order mark inside a text is kept as part of it", () => {
    const bom = Buffer.from("\ufeffLinea", "utf8").toString("latin1");
    for (const lines of [{ 9: bom }, { 9: bom, 28: bom }, { 28: bom, 1: "ASCII only" }]) {
      const { record } = candorix.convert(withLines(lines), "b.ldt");
      assert.equal(record.luminaireName, 9 in lines ? "\ufeffLinea" : "Linea 1200 recessed linear luminaire, opal diffuser",
        JSON.stringify(lines));
      assert.equal(record.lampSets[0].type.startsWith("\ufeff"), 28 in lines, JSON.stringify(lines));
    }
  });

  test("the record's arrays are views over one buffer of their own", () => {
    const { record } = candorix.convert(example, "linea1200.ldt");
    const arrays = [record.directRatios, record.cAngles, record.gammaAngles, record.intensities,
      record.planeAngles, record.planeRows];
    assert.deepEqual(arrays.map((a) => a.length), [10, record.cPlaneCount, record.gammaCount,
      record.storedPlaneCount * record.gammaCount, record.storedPlaneCount, record.cPlaneCount]);
    assert.ok(arrays.every((a) => a.buffer === record.intensities.buffer));
    assert.equal(record.intensities.buffer.byteLength, 4 * arrays.reduce((sum, a) => sum + a.length, 0));
    // Handed over at once, the buffer takes every array with it.
    const { cAngles, intensities } = structuredClone(record, { transfer: [record.intensities.buffer] });
    assert.deepEqual([cAngles.length, intensities.slice(0, 3)], [24, new Float32Array([305, 303.6, 299.4])]);
    assert.equal(record.intensities.length, 0);
  });

  test("a negative lamp count (absolute photometry) is kept", () => {
    const { record } = candorix.convert(withLines({ 27: "-1" }), "a.ldt");
    assert.equal(record.lampSets[0].count, -1);
  });

  test("a refusal says why and where, and nothing else", () => {
    const result = candorix.convert(file(ownFixtureDir, "ends_early.ldt"), "ends_early.ldt");
    assert.deepEqual(Object.keys(result).sort(), ["error", "line", "ok", "outputs", "reason"]);
    assert.equal(result.ok, false);
    assert.match(result.reason, /ends before/);
    assert.equal(result.line, 151);
    assert.equal(result.error, 3);
  });

  test("takes a Uint8Array, a view into a larger buffer, an ArrayBuffer and a Buffer alike", () => {
    const padded = new Uint8Array(example.length + 20).fill(0x41);
    padded.set(example, 7);
    const expected = candorix.convert(example, "a.ldt");
    for (const bytes of [padded.subarray(7, 7 + example.length), example.slice().buffer,
      Buffer.from(example), new DataView(padded.buffer, 7, example.length)]) {
      assert.deepEqual(candorix.convert(bytes, "a.ldt"), expected);
    }
    for (const wrong of ["text", null, [1, 2], 7]) {
      assert.throws(() => candorix.convert(wrong, "a.ldt"), TypeError);
    }
  });

  test("without a path the input is lamp.ldt", () => {
    const named = candorix.convert(example, "lamp.ldt");
    assert.deepEqual(candorix.convert(example), named);
    assert.deepEqual(named.outputs.map((o) => o.path), ["lamp.ies"]);
  });

  test("the module's bytes may be supplied, and instances are independent", async () => {
    const wasm = readFileSync(new URL("candorix_wasm.wasm", `file://${process.env.CANDORIX_NPM_DIR}/`));
    for (const source of [wasm, new Uint8Array(wasm).buffer, await WebAssembly.compile(wasm),
      Promise.resolve(new Response(wasm))]) {
      const other = await createCandorix({ wasm: source });
      assert.deepEqual(other.convert(example, "x.ldt"), candorix.convert(example, "x.ldt"));
    }
  });

  test("bytes that are not WebAssembly (a dev server's page) are refused with the fix named", async () => {
    const page = new TextEncoder().encode("<!doctype html><html></html>");
    for (const source of [page, Promise.resolve(new Response(page)), new Uint8Array(0)]) {
      await assert.rejects(createCandorix({ wasm: source }), (error) => {
        assert.match(error.message, /is not WebAssembly: it begins with (3c 21 64 6f \(it begins with "<", as a web page does\)|nothing), not 00 61 73 6d/);
        assert.match(error.message, /optimizeDeps: \{ exclude: \["candorix"\] \}/);
        return true;
      });
    }
  });
});

// Deterministic bytes with no structure.
function junk(size) {
  const bytes = new Uint8Array(size);
  let state = 0x9e3779b9;
  for (let i = 0; i < size; ++i) {
    state ^= state << 13; state ^= state >>> 17; state ^= state << 5;
    bytes[i] = state & 0xff;
  }
  return bytes;
}

describe("bad input is refused with a reason, in bounded time", () => {
  const utf16 = new Uint8Array(Buffer.concat([Buffer.from([0xff, 0xfe]),
    Buffer.from(Buffer.from(example).toString("latin1"), "utf16le")]));
  const cases = [
    ["empty", new Uint8Array(0)],
    ["50 MB of junk", junk(50 * 1024 * 1024)],
    ["UTF-16", utf16],
    // No symmetry, so every one of 65536 C-planes of 32768 values is stored.
    ["counts that claim 2^31 values", withLines({ 3: "0", 4: "65536", 6: "32768" })],
    ["a symmetry indicator out of range", withLines({ 3: "7" })],
  ];
  for (const [name, bytes] of cases) {
    test(name, () => {
      const start = performance.now();
      const result = assertSameAsNative(bytes, "bad.ldt");
      const seconds = (performance.now() - start) / 1000;
      assert.equal(result.ok, false, name);
      assert.equal(typeof result.reason, "string");
      assert.ok(seconds < 30, `${name}: ${seconds} s`);
    });
  }

  test("a file that needs more memory than the module may have", () => {
    // 360 million intensities of "1": 720 MB of text fit the module's 2 GiB,
    // but not beside the 1.4 GB of their values.
    const head = Buffer.from(withLines({ 3: "0", 4: "20000", 6: "17500" })).toString("latin1")
      .split("\r\n").slice(0, 42).join("\r\n");
    const bytes = new Uint8Array(720 * 1024 * 1024).fill(0x0a);
    for (let i = head.length + 2; i < bytes.length; i += 2) bytes[i] = 0x31;
    bytes.set(Buffer.from(`${head}\r\n`, "latin1"));
    const result = candorix.convert(bytes, "huge.ldt");
    assert.deepEqual(result, { ok: false, reason: "not enough memory for the conversion", line: 0,
      error: 10, outputs: [] });
  });

  test("the module still converts afterwards", () => {
    assertSameAsNative(example, "linea1200.ldt");
  });
});

// The declarations follow the record's list of values, as the module gives
// it: every member of CandorixRecord and CandorixLampSet is a key of a read
// record, and every key is declared.
test("the declarations name every value of the record and no other", () => {
  const declarations = readFileSync(path.join(npmDir, "candorix.d.ts"), "utf8");
  const members = (name) => {
    const body = declarations.match(new RegExp(`export interface ${name} \\{([^}]*)\\}`))[1];
    return [...body.matchAll(/^ {2}(\w+)\??:/gm)].map((m) => m[1]).sort();
  };
  const { record } = candorix.convert(file(ownFixtureDir, "three_lamp_sets.ldt"), "three.ldt");
  assert.deepEqual(members("CandorixRecord"), Object.keys(record).sort());
  assert.deepEqual(members("CandorixLampSet"), Object.keys(record.lampSets[0]).sort());
});
