// What the viewer computes from a record: any C-plane's intensities from the
// stored ones and the symmetry, the plane pairs, Imax, beam and field
// angles, and the warnings for implausible input.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  candelaTable, defaultPairs, float32Text, maximum, planeIntensities, planePairs, spread, tableText, warnings,
} from "../page/photometry.js";

// A record whose stored row for plane C is [C, C + 1000], with the core's
// stored row for each of its C-planes (`rows`, by default each plane its own).
function planes(symmetry, cAngles, stored, rows = cAngles.map((_, i) => i)) {
  return {
    symmetry, cAngles: new Float32Array(cAngles), cPlaneCount: cAngles.length, storedPlaneCount: stored.length,
    gammaCount: 2, gammaAngles: new Float32Array([0, 90]), planeAngles: new Float32Array(stored),
    planeRows: new Int32Array(rows), intensities: new Float32Array(stored.flatMap((c) => [c, c + 1000])),
  };
}

const quarter = [0, 45, 90, 135, 180, 225, 270, 315];
const four = [0, 90, 180, 270];

describe("a C-plane's intensities", () => {
  const cases = [
    // record, plane asked for, expected row
    [planes(1, quarter, [0], [0, 0, 0, 0, 0, 0, 0, 0]), 270, [0, 1000]],
    [planes(4, quarter, [0, 45, 90], [0, 1, 2, 1, 0, 1, 2, 1]), 180, [0, 1000]],
    [planes(4, quarter, [0, 45, 90], [0, 1, 2, 1, 0, 1, 2, 1]), 270, [90, 1090]],
    [planes(4, quarter, [0, 45, 90], [0, 1, 2, 1, 0, 1, 2, 1]), 315, [45, 1045]],
    [planes(4, quarter, [0, 45, 90], [0, 1, 2, 1, 0, 1, 2, 1]), 22.5, [22.5, 1022.5]],
    [planes(2, four, [0, 90, 180], [0, 1, 2, 1]), 270, [90, 1090]],
    [planes(2, four, [0, 90, 180], [0, 1, 2, 1]), 180, [180, 1180]],
    // Symmetric to C90-C270: rows C270, C0, C90; C180 is C0.
    [planes(3, four, [270, 0, 90], [1, 2, 1, 0]), 180, [0, 1000]],
    [planes(3, four, [270, 0, 90], [1, 2, 1, 0]), 45, [45, 1045]],
    [planes(3, four, [270, 0, 90], [1, 2, 1, 0]), 270, [270, 1270]],
    [planes(0, four, four), 45, [45, 1045]],
    [planes(0, four, four), 315, [135, 1135]],         // between C270 and C0 a full turn on
    [planes(0, [0, 120, 240], [0, 120, 240]), 300, [120, 1120]],
    [planes(0, four, four), -90, [270, 1270]],
  ];
  for (const [record, c, expected] of cases) {
    test(`symmetry ${record.symmetry}, C${c}`, () => {
      assert.deepEqual([...planeIntensities(record, c)], expected);
    });
  }
});

test("plane pairs: every C angle below 180 with its opposite, C0-C180 and C90-C270 first", () => {
  const record = planes(0, Array.from({ length: 24 }, (_, i) => i * 15), []);
  const pairs = planePairs(record);
  assert.deepEqual(pairs.map((p) => p.name), Array.from({ length: 12 }, (_, i) => `C${i * 15}-C${i * 15 + 180}`));
  assert.deepEqual(defaultPairs(pairs).map((p) => p.name), ["C0-C180", "C90-C270"]);
  assert.deepEqual(planePairs(planes(1, [0], [0])).map((p) => p.name), ["C0-C180"]);
  // Named as the file writes its angles: 0.125, not 0.13.
  assert.deepEqual(planePairs(planes(0, [0, 0.125, 0.1, 179.9, 180], [])).map((p) => p.name),
    ["C0-C180", "C0.1-C180.1", "C0.125-C180.125", "C179.9-C359.9"]);
  assert.deepEqual(defaultPairs(planePairs(planes(0, [0, 120, 240], []))).map((p) => p.name),
    ["C0-C180", "C120-C300"]);
});

// A distribution without symmetry on C0, C90, C180 and C270, gamma 0 to
// `top` by 5 degrees; `planes` maps a C angle to its intensity at gamma g.
function luminaire(planes, top = 180) {
  const gammas = Array.from({ length: top / 5 + 1 }, (_, i) => i * 5);
  const cs = [0, 90, 180, 270];
  return {
    symmetry: 0, cAngles: new Float32Array(cs), cPlaneCount: 4, storedPlaneCount: 4, gammaCount: gammas.length,
    gammaAngles: new Float32Array(gammas), planeAngles: new Float32Array(cs), planeRows: new Int32Array([0, 1, 2, 3]),
    intensities: new Float32Array(cs.flatMap((c) => gammas.map((g) => (planes[c] ?? planes.all ?? (() => 0))(g)))),
  };
}
const lobe = (peak, at, slope) => (g) => Math.max(0, peak - slope * Math.abs(g - at));

describe("beam and field angles, on the lobe around the pair's maximum", () => {
  const c0 = { right: 0, left: 180 };
  const c90 = { right: 90, left: 270 };
  const cases = [
    // name, record, pair, beam (50 %), field (10 %); null is "not reached"
    ["a down-light", luminaire({ all: lobe(100, 0, 1.25) }), c0, 80, 144],
    ["an up-light peaking at the zenith", luminaire({ all: lobe(667, 180, 667 / 60) }), c0, 60, 108],
    // C0 peaks at gamma 170, C180 falls from the zenith twice as fast: the lobe crosses the zenith.
    ["an up-light peaking at gamma 170", luminaire({ 0: lobe(600, 170, 10), 180: lobe(500, 180, 20) }), c0,
      50, 86],
    ["a 50/50 direct-indirect luminaire",
      luminaire({ all: (g) => lobe(100, 0, 2.5)(g) + lobe(95, 180, 1)(g) }), c0, 40, 72],
    // The dip at the nadir falls below half: the beam is one wing, the field spans both.
    ["a batwing with a deep dip", luminaire({ all: lobe(100, 30, 2.5) }), c0, 40, 132],
    ["a batwing with a shallow dip", luminaire({ all: lobe(100, 30, 1.5) }), c0, 2 * (30 + 100 / 3), 2 * 90],
    ["a side emitter", luminaire({ 0: lobe(100, 90, 2.5) }), c0, 40, 72],
    ["a side emitter's dark pair", luminaire({ 0: lobe(100, 90, 2.5) }), c90, null, null],
    ["a flat distribution", luminaire({ all: () => 50 }), c0, null, null],
    // Measured to gamma 90 only: nothing is known above, so a side still lit there is not reached.
    ["a down-light measured to gamma 90", luminaire({ all: lobe(100, 0, 1) }, 90), c0, 100, null],
    ["a side emitter measured to gamma 90", luminaire({ 0: lobe(100, 90, 2.5) }, 90), c0, null, null],
  ];
  for (const [name, record, pair, beam, field] of cases) {
    test(name, () => {
      for (const [fraction, expected] of [[0.5, beam], [0.1, field]]) {
        const found = spread(record, pair, fraction);
        if (expected === null) assert.equal(found, null, `${fraction}: ${found}`);
        else assert.ok(Math.abs(found - expected) < 1e-3, `${fraction}: ${found}, not ${expected}`);
      }
    });
  }
  test("of a rotationally symmetric cosine distribution: twice acos(0.5) and twice acos(0.1)", () => {
    const gammas = Array.from({ length: 181 }, (_, g) => g);
    const cosine = {
      symmetry: 1, cAngles: new Float32Array([0]), cPlaneCount: 1, storedPlaneCount: 1, gammaCount: 181,
      planeAngles: new Float32Array([0]), planeRows: new Int32Array([0]), gammaAngles: new Float32Array(gammas),
      intensities: new Float32Array(gammas.map((g) => (g <= 90 ? 100 * Math.cos((g * Math.PI) / 180) : 0))),
    };
    assert.ok(Math.abs(spread(cosine, c0, 0.5) - 120) < 0.05);
    assert.ok(Math.abs(spread(cosine, c0, 0.1) - (2 * Math.acos(0.1) * 180) / Math.PI) < 0.1);
  });
});

test("Imax and its direction", () => {
  const record = planes(0, four, four);
  record.intensities[5] = 5000;  // C180, gamma 90
  assert.deepEqual(maximum(record), { value: 5000, c: 180, gamma: 90 });
});

describe("warnings for input that converts", () => {
  const clean = () => ({
    ...planes(0, four, four), typeIndicator: 1, lampSets: [{ count: 1 }],
  });
  const text = new TextEncoder().encode("Company\r\n1\r\n");
  const cases = [
    ["none for a plausible file", (r) => r, text, []],
    ["C-angles out of order", (r) => { r.cAngles = new Float32Array([0, 180, 90, 270]); }, text,
      [/C-plane angles are not in ascending order/]],
    ["gamma angles out of order", (r) => { r.gammaAngles = new Float32Array([90, 0]); }, text,
      [/gamma angles are not in ascending order/]],
    ["all intensities zero", (r) => { r.intensities.fill(0); }, text, [/Every intensity is zero/]],
    ["a lamp count of zero", (r) => { r.lampSets = [{ count: 2 }, { count: 0 }]; }, text,
      [/Lamp set 2 has a lamp count of zero/]],
    ["control characters", (r) => r, new Uint8Array([0x41, 0x00, 0x0d, 0x0a, 0x1b]),
      [/not look like an EULUMDAT file \(2 control characters\)/]],
    ["a type indicator out of range", (r) => { r.typeIndicator = 9; }, text, [/type indicator 9/]],
  ];
  for (const [name, change, bytes, expected] of cases) {
    test(name, () => {
      const record = clean();
      change(record);
      const found = warnings(record, bytes);
      assert.equal(found.length, expected.length, found.join(" | "));
      expected.forEach((pattern, i) => assert.match(found[i], pattern));
    });
  }
});

test("the candela table as an LM-63 file holds it, and as tab-separated text", () => {
  const lines = (tilt) => ["IESNA:LM-63-1995", "[TEST]\t\tx", ...tilt, "1 1000.0 1.000 3 2 1 2 0.10 0.00 0.00",
    "1.0 1 10.0", "0.0 45.0 90.0", "0.0 90.0", "100.0 50.0 0.0", "80.0 40.5", " 0.0", ""].join("\r\n");
  const expected = { planes: ["0.0", "90.0"], gammas: ["0.0", "45.0", "90.0"],
    rows: [["100.0", "50.0", "0.0"], ["80.0", "40.5", "0.0"]] };
  assert.deepEqual(candelaTable(lines(["TILT=NONE"])), expected);
  assert.deepEqual(candelaTable(lines(["TILT=INCLUDE", "1", "2", "0 90", "1.0 0.9"])), expected);
  assert.equal(candelaTable(lines(["TILT=NONE"]).replace(" 0.0\r\n", "")), null, "a value short");
  assert.equal(candelaTable("no photometry"), null);
  assert.equal(tableText(expected), "C \\ gamma\t0.0\t45.0\t90.0\r\n0.0\t100.0\t50.0\t0.0\r\n90.0\t80.0\t40.5\t0.0\r\n");
});

test("steps as the file wrote them: the shortest text of the single-precision value", () => {
  const cases = [[0.125, "0.125"], [0.1, "0.1"], [7.5, "7.5"], [15, "15"], [2.5e-5, "0.000025"], [1 / 3, "0.33333334"]];
  for (const [written, text] of cases) assert.equal(float32Text(Math.fround(written)), text);
});
