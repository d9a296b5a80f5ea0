// What the viewer computes from a record the module read: the intensities of
// any C-plane (from the planes the file stores and its symmetry), the plane
// pairs to offer, the maximum intensity and its direction, beam and field
// angles, and warnings for input that converts but looks wrong. No DOM here:
// the conversion worker and the page both use it.

// The C angles of the stored rows, in row order, as the core gives them.
export function storedAngles(record) {
  return Array.from(record.planeAngles);
}

const turn = (c) => ((c % 360) + 360) % 360;

// The gammaCount intensities of C-plane `c` (degrees), from the full circle
// the core gives (each C-plane's stored row): a plane of the file, or
// interpolated between the two planes around it (across 360).
export function planeIntensities(record, c) {
  const { cAngles, planeRows, gammaCount: n } = record;
  const row = (plane) => record.intensities.subarray(planeRows[plane] * n, (planeRows[plane] + 1) * n);
  if (planeRows.length === 0) return new Float32Array(0);
  if (record.symmetry === 1 || planeRows.length === 1) return row(0);
  const a = turn(c);
  const angles = Array.from(cAngles, turn);
  const exact = angles.findIndex((s) => Math.abs(s - a) < 1e-4);
  if (exact >= 0) return row(exact);
  // The nearest planes below and above, a full turn on where there is none.
  let below = -1;
  let above = -1;
  angles.forEach((s, i) => {
    if (s < a && (below < 0 || s > angles[below])) below = i;
    if (s > a && (above < 0 || s < angles[above])) above = i;
  });
  let lowest = 0;
  let highest = 0;
  angles.forEach((s, i) => {
    if (s < angles[lowest]) lowest = i;
    if (s > angles[highest]) highest = i;
  });
  const from = below >= 0 ? angles[below] : angles[highest] - 360;
  const to = above >= 0 ? angles[above] : angles[lowest] + 360;
  const fromRow = row(below >= 0 ? below : highest);
  const toRow = row(above >= 0 ? above : lowest);
  return mix(fromRow, toRow, (a - from) / (to - from));
}

function mix(from, to, weight) {
  const out = new Float32Array(from.length);
  for (let i = 0; i < from.length; ++i) out[i] = from[i] + (to[i] - from[i]) * weight;
  return out;
}

const planeName = (c) => `C${float32Text(c)}`;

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

// The opening angle, in degrees, of the lobe of a plane pair that holds the
// pair's maximum, at `fraction` of that maximum. The pair is a loop through
// the nadir and the zenith: from gamma 0 up the `right` plane to its last
// gamma angle, over to the `left` plane and down it back to the nadir. The
// loop is closed at the nadir when the gamma angles begin at 0 and at the
// zenith when they end at 180; elsewhere nothing was measured and the walk
// stops there. From the maximum the walk goes each way to the first point
// below the limit, and the crossing is interpolated linearly between it and
// the point before; the angle is the distance between the two crossings
// along the loop. Null when on one side the intensity never falls below the
// limit (or the pair holds no light).
export function spread(record, pair, fraction) {
  const gammas = record.gammaAngles;
  const last = gammas.length - 1;
  if (last < 0) return null;
  const right = planeIntensities(record, pair.right);
  const left = planeIntensities(record, pair.left);
  // The points in loop order with their position along it (degrees): the
  // left plane's from its last gamma down to its first, then the right's up.
  const values = [];
  const positions = [];
  for (let g = last; g >= 0; --g) { values.push(left[g]); positions.push(-gammas[g]); }
  for (let g = 0; g <= last; ++g) { values.push(right[g]); positions.push(gammas[g]); }
  const count = values.length;
  const openAtNadir = gammas[0] !== 0;
  const closedAtZenith = gammas[last] === 180;
  // The point after `i` going `step` (+1 or -1) and the distance to it; null at a gap.
  const neighbour = (i, step) => {
    const j = i + step;
    if (openAtNadir && Math.min(i, j) === last) return null;
    if (j >= 0 && j < count) return [j, Math.abs(positions[j] - positions[i])];
    // Across the zenith: the right plane's gamma 180 and the left plane's.
    return closedAtZenith ? [(j + count) % count, 0] : null;
  };
  let peak = 0;
  for (let i = 1; i < count; ++i) if (values[i] > values[peak]) peak = i;
  const limit = values[peak] * fraction;
  if (!(limit > 0)) return null;
  const crossing = (step) => {
    let at = peak;
    let position = 0;
    for (let walked = 0; walked < count; ++walked) {
      const next = neighbour(at, step);
      if (next === null) return null;
      const [j, distance] = next;
      if (values[j] < limit) {
        return position + step * distance * ((values[at] - limit) / (values[at] - values[j]));
      }
      at = j;
      position += step * distance;
    }
    return null;
  };
  const from = crossing(-1);
  const to = crossing(1);
  return from === null || to === null ? null : to - from;
}

// The candela table of an LM-63 file's text as it holds it: the horizontal
// angles (C-planes), the vertical angles (gamma) and one row of values per
// horizontal angle, each number as the file writes it. Null when the text
// is not laid out so.
export function candelaTable(text) {
  const tilt = /^TILT=(\S*)[^\n]*\n/m.exec(text);
  if (!tilt) return null;
  const numbers = text.slice(tilt.index + tilt[0].length).split(/[\s,]+/).filter((t) => t !== "");
  let at = 0;
  if (tilt[1] === "INCLUDE") at = 2 + 2 * Number(numbers[1]);  // the tilt's geometry, count, angles, factors
  const vertical = Number(numbers[at + 3]);
  const horizontal = Number(numbers[at + 4]);
  at += 13;
  if (!(vertical >= 0 && horizontal >= 0) || numbers.length < at + vertical + horizontal * (1 + vertical)) return null;
  const take = (n) => numbers.slice(at, (at += n));
  const gammas = take(vertical);
  const planes = take(horizontal);
  return { planes, gammas, rows: planes.map(() => take(vertical)) };
}

// The table as tab-separated text, a row per C-plane, for a spreadsheet.
export function tableText({ planes, gammas, rows }) {
  return [["C \\ gamma", ...gammas], ...rows.map((row, i) => [planes[i], ...row])]
    .map((cells) => cells.join("\t")).join("\r\n") + "\r\n";
}

// The shortest decimal that reads back as the single-precision value `v`:
// the number as the file wrote it (0.125, 7.5, 0.1), not a rounding of it.
export function float32Text(v) {
  if (!Number.isFinite(v)) return String(v);
  for (let digits = 1; digits <= 9; ++digits) {
    const text = String(Number(v.toPrecision(digits)));
    if (Math.fround(Number(text)) === Math.fround(v)) return text;
  }
  return String(v);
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
