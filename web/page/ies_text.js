// What the page shows of an LM-63-1995 file that the module wrote: the lamp
// data and the photometry in candela per 1000 lumen, as the EULUMDAT file
// gave it. The numbers are read with JavaScript's Number.

const decoder = new TextDecoder("windows-1252");

// The file's keywords (a [MORE] line continues the one before it), the lamp
// line and the angles and intensities after TILT=NONE; null when the text
// does not have that shape.
export function readIes(bytes) {
  const lines = decoder.decode(bytes).split("\r\n");
  const keywords = new Map();
  let last = null;
  let row = 1;
  for (; row < lines.length && !lines[row].startsWith("TILT="); ++row) {
    const match = /^\[([^\]]+)\]\s*(.*)$/.exec(lines[row]);
    if (!match) continue;
    if (match[1] === "MORE" && last !== null) {
      keywords.set(last, `${keywords.get(last)} ${match[2]}`);
    } else {
      last = match[1];
      keywords.set(last, match[2]);
    }
  }
  if (lines[row] !== "TILT=NONE") return null;
  const values = lines.slice(row + 1).join(" ").trim().split(/\s+/).map(Number);
  if (values.length < 13 || values.some(Number.isNaN)) return null;
  const [lampCount, lumenPerLamp, multiplier, verticalCount, horizontalCount] = values;
  const inputWatts = values[12];
  let at = 13;
  const take = (count) => values.slice(at, (at += count));
  const vertical = take(verticalCount);
  const horizontal = take(horizontalCount);
  const candela = [];
  for (let h = 0; h < horizontalCount; ++h) candela.push(take(verticalCount));
  if (at !== values.length) return null;
  return {
    lamp: keywords.get("LAMP") ?? "",
    lampCount, lumenPerLamp, multiplier, inputWatts, vertical, horizontal, candela,
  };
}

// The intensities of C-plane `angle` (degrees, 0 to 360) from the planes the
// file lists: only 0 for a rotationally symmetric distribution, 0 to 90 for
// one symmetric to both main planes, 0 to 180 for one symmetric to C0-C180,
// else every plane. Planes between two listed ones are interpolated.
export function planeIntensities(ies, angle) {
  const { horizontal, candela } = ies;
  const lastAngle = horizontal[horizontal.length - 1];
  let c = ((angle % 360) + 360) % 360;
  if (horizontal.length === 1) return candela[0];
  if (lastAngle === 90) {
    if (c > 180) c = 360 - c;
    if (c > 90) c = 180 - c;
  } else if (lastAngle === 180 && c > 180) {
    c = 360 - c;
  }
  let upper = horizontal.findIndex((h) => h >= c);
  if (upper < 0) {
    // Beyond the last plane: between it and the first one, a full turn on.
    upper = 0;
    c -= 360;
  }
  if (horizontal[upper] === c) return candela[upper];
  const lower = upper === 0 ? horizontal.length - 1 : upper - 1;
  const from = upper === 0 ? horizontal[lower] - 360 : horizontal[lower];
  const weight = (c - from) / (horizontal[upper] - from);
  return candela[upper].map((v, i) => candela[lower][i] + (v - candela[lower][i]) * weight);
}
