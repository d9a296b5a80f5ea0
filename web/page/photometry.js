// What the viewer computes from a record the module read: the intensities of
// any C-plane (from the planes the file stores and its symmetry), the plane
// pairs to offer, the maximum intensity and its direction, beam and field
// angles, and warnings for input that converts but looks wrong. No DOM here:
// the conversion worker and the page both use it.

// The C angles of the stored rows, in row order. Under symmetry 3 the file
// stores C90 to C270; otherwise its stored rows begin at C0.
export function storedAngles(record) {
  const { symmetry, cAngles, storedPlaneCount } = record;
  const first = symmetry === 3 ? Math.floor(record.cPlaneCount / 4) : 0;
  const angles = [];
  for (let r = 0; r < storedPlaneCount; ++r) angles.push(cAngles[first + r] ?? Number.NaN);
  return angles;
}

const turn = (c) => ((c % 360) + 360) % 360;

// The stored angle that plane `c` (degrees) takes its values from.
function foldedAngle(symmetry, c) {
  let a = turn(c);
  switch (symmetry) {
    case 1: return 0;
    case 2: return a > 180 ? 360 - a : a;
    case 3:
      if (a < 90) a = 180 - a;
      else if (a > 270) a = 540 - a;
      return a;
    case 4:
      if (a > 180) a = 360 - a;
      return a > 90 ? 180 - a : a;
    default: return a;
  }
}

function row(record, r) {
  const n = record.gammaCount;
  return record.intensities.subarray(r * n, (r + 1) * n);
}

// The gammaCount intensities of C-plane `c`: a stored row, or interpolated
// between the two stored planes around it (across 360 without symmetry).
export function planeIntensities(record, c) {
  const angles = storedAngles(record);
  if (angles.length === 0) return new Float32Array(0);
  if (record.symmetry === 1 || angles.length === 1) return row(record, 0);
  const a = foldedAngle(record.symmetry, c);
  const exact = angles.findIndex((s) => Math.abs(s - a) < 1e-4);
  if (exact >= 0) return row(record, exact);
  const upper = angles.findIndex((s) => s > a);
  if (upper > 0) {
    const lower = upper - 1;
    return mix(row(record, lower), row(record, upper), (a - angles[lower]) / (angles[upper] - angles[lower]));
  }
  const last = angles.length - 1;
  if (record.symmetry !== 0) return row(record, upper < 0 ? last : 0);  // beyond the stored range: its end
  // Without symmetry, between the last plane and the first one a full turn on.
  const from = upper < 0 ? angles[last] : angles[last] - 360;
  const to = upper < 0 ? angles[0] + 360 : angles[0];
  return mix(row(record, last), row(record, 0), (a - from) / (to - from));
}

function mix(from, to, weight) {
  const out = new Float32Array(from.length);
  for (let i = 0; i < from.length; ++i) out[i] = from[i] + (to[i] - from[i]) * weight;
  return out;
}

const planeName = (c) => `C${Number(c.toFixed(2))}`;

// A pair of opposite planes; its name is made only when asked for.
function pair(right) {
  return {
    right,
    left: right + 180,
    get name() { return `${planeName(right)}-${planeName(right + 180)}`; },
  };
}

// The plane pairs to choose from: every C angle of the file below 180 with
// its opposite (only C0-C180 for a rotationally symmetric distribution).
export function planePairs(record) {
  if (record.symmetry === 1) return [pair(0)];
  const seen = new Set();
  const pairs = [];
  for (const c of record.cAngles) {
    const a = turn(c);
    if (!(a < 180) || seen.has(a)) continue;
    seen.add(a);
    pairs.push(pair(a));
  }
  return pairs.sort((x, y) => x.right - y.right);
}

// The two pairs shown first: C0-C180 and C90-C270, or the nearest there are.
export function defaultPairs(pairs) {
  const nearest = (angle) => pairs.reduce((best, p) =>
    (Math.abs(p.right - angle) < Math.abs(best.right - angle) ? p : best), pairs[0]);
  return pairs.length === 0 ? [] : pairs.length === 1 ? [pairs[0]] : [nearest(0), nearest(90)];
}

// The largest intensity of the file and where it is: { value, c, gamma }.
export function maximum(record) {
  const { intensities, gammaCount } = record;
  let at = -1;
  let value = -Infinity;
  for (let i = 0; i < intensities.length; ++i) {
    if (intensities[i] > value) { value = intensities[i]; at = i; }
  }
  if (at < 0) return null;
  const angles = storedAngles(record);
  return { value, c: angles[Math.floor(at / gammaCount)], gamma: record.gammaAngles[at % gammaCount] };
}

// The opening angle of a plane pair within which its intensity is at or
// above `fraction` of the pair's own maximum: the curve runs from gamma 180
// (or the last angle) on the `left` plane through the nadir to the `right`
// plane, and on each side of the maximum the outermost fall below the limit
// is interpolated linearly (so a batwing's dip between its wings counts
// within). Null when the curve never falls that low on one side.
export function spread(record, pair, fraction) {
  const gammas = record.gammaAngles;
  const right = planeIntensities(record, pair.right);
  const left = planeIntensities(record, pair.left);
  const points = [];
  for (let g = gammas.length - 1; g >= 0; --g) points.push([-gammas[g], left[g]]);
  for (let g = 0; g < gammas.length; ++g) {
    if (g === 0 && gammas[0] === 0 && points.length) continue;  // the nadir once
    points.push([gammas[g], right[g]]);
  }
  let peak = 0;
  for (let i = 1; i < points.length; ++i) if (points[i][1] > points[peak][1]) peak = i;
  const limit = points[peak]?.[1] * fraction;
  if (!(limit > 0)) return null;
  // On each side the last point at or above the limit, and the next one below it.
  const crossing = (step) => {
    let last = peak;
    for (let i = peak; i >= 0 && i < points.length; i += step) if (points[i][1] >= limit) last = i;
    if (last + step < 0 || last + step >= points.length) return null;
    const [a, va] = points[last];
    const [b, vb] = points[last + step];
    return a + ((va - limit) / (va - vb)) * (b - a);
  };
  const from = crossing(-1);
  const to = crossing(1);
  return from === null || to === null ? null : to - from;
}

const ascending = (values) => values.every((v, i) => i === 0 || v > values[i - 1]);

// Input that converts but is implausible, as sentences for the reader.
// `bytes` are the file's own bytes.
export function warnings(record, bytes) {
  const found = [];
  if (!ascending(record.cAngles)) found.push("The C-plane angles are not in ascending order.");
  if (!ascending(record.gammaAngles)) found.push("The gamma angles are not in ascending order.");
  if (record.intensities.length > 0 && record.intensities.every((v) => v === 0)) {
    found.push("Every intensity is zero.");
  }
  record.lampSets.forEach((lamp, i) => {
    if (lamp.count === 0) found.push(`Lamp set ${i + 1} has a lamp count of zero.`);
  });
  let control = 0;
  for (const b of bytes) if ((b < 0x20 && b !== 0x09 && b !== 0x0a && b !== 0x0d) || b === 0x7f) ++control;
  if (control > 0 || ![0, 1, 2, 3].includes(record.typeIndicator)) {
    found.push("The text does not look like an EULUMDAT file" +
      (control > 0 ? ` (${control} control characters)` : ` (type indicator ${record.typeIndicator})`) +
      ", though it converts.");
  }
  return found;
}
