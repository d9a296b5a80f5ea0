// What the page's diagram is drawn from: the LM-63 output read back, and the
// intensities of any C-plane from the planes the file lists.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { planeIntensities, readIes } from "../page/ies_text.js";
import { examplesDir, loadModule } from "./support.mjs";

test("the example's output reads back as its lamp line, angles and intensities", async () => {
  const candorix = await (await loadModule())();
  const [output] = candorix.convert(new Uint8Array(readFileSync(path.join(examplesDir, "linea1200.ldt"))),
    "linea1200.ldt").outputs;
  const ies = readIes(output.bytes);
  assert.equal(ies.lamp, "T5 HE 28W/840");
  assert.deepEqual([ies.lampCount, ies.lumenPerLamp, ies.inputWatts], [2, 2600, 62]);
  assert.deepEqual(ies.vertical, Array.from({ length: 19 }, (_, i) => i * 5));
  assert.deepEqual(ies.horizontal, [0, 15, 30, 45, 60, 75, 90]);
  assert.equal(ies.candela.length, 7);
  assert.deepEqual(ies.candela[0].slice(0, 3), [305, 303.6, 299.4]);
  assert.deepEqual(ies.candela[1].slice(0, 3), [305, 303.5, 299.2]);
});

test("text that is not such an output gives null", () => {
  const text = (s) => new TextEncoder().encode(s.replace(/\n/g, "\r\n"));
  assert.equal(readIes(text("IESNA:LM-63-1995\n[TEST] x\nTILT=INCLUDE\n1 2 3")), null);
  assert.equal(readIes(text("IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 10\n0 90\n0\n5")), null);
  assert.equal(readIes(text("IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 x\n0 90\n0\n5 4")), null);
});

// Each listed plane's row is [its angle, its angle + 1000].
const planes = (horizontal) => ({ horizontal, candela: horizontal.map((h) => [h, h + 1000]) });

test("planes the file leaves out come from its symmetry, or between the planes it lists", () => {
  const cases = [
    // listed planes, asked for, expected row
    [[0], 270, [0, 1000]],                                // rotationally symmetric
    [[0, 45, 90], 180, [0, 1000]],                        // quadrant: C180 is C0
    [[0, 45, 90], 270, [90, 1090]],                       // quadrant: C270 is C90
    [[0, 45, 90], 135, [45, 1045]],
    [[0, 90, 180], 270, [90, 1090]],                      // symmetric to C0-C180
    [[0, 90, 180], 180, [180, 1180]],
    [[0, 90, 180, 270, 360], 270, [270, 1270]],           // every plane
    [[0, 90, 180, 270, 360], 45, [45, 1045]],             // halfway between two planes
    [[0, 120, 240], 300, [120, 1120]],                    // between the last and a full turn
  ];
  for (const [horizontal, angle, expected] of cases) {
    assert.deepEqual(planeIntensities(planes(horizontal), angle), expected, `${horizontal} at C${angle}`);
  }
});
