// The diagrams of a distribution as SVG elements: polar (two C-plane pairs,
// nadir at the bottom, each half labelled with its plane) and cartesian
// (intensity against the gamma angle), in cd/klm; and each one as a
// standalone SVG or PNG file to download.
import { float32Text, planeIntensities } from "./photometry.js";

const svgNs = "http://www.w3.org/2000/svg";

function element(name, attributes = {}, text) {
  const node = document.createElementNS(svgNs, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

// A round scale at or above `value`: 1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten.
export function niceCeiling(value) {
  if (!(value > 0) || !Number.isFinite(value)) return 1;
  const power = 10 ** Math.floor(Math.log10(value));
  for (const step of [1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10]) {
    if (value <= step * power * (1 + 1e-9)) return step * power;
  }
  return 10 * power;
}

const format = (n) => Math.round(n * 100) / 100;
const path = (points) => points.map(([x, y], i) => `${i === 0 ? "M" : "L"}${format(x)},${format(y)}`).join("");
// The gamma indices drawn: all of them up to 361, else every n-th and the
// last, as many as a diagram's width can show.
function drawnIndices(count) {
  const step = Math.max(1, Math.ceil(count / 361));
  const indices = [];
  for (let i = 0; i < count; i += step) indices.push(i);
  if (indices[indices.length - 1] !== count - 1 && count > 0) indices.push(count - 1);
  return indices;
}

const largest = (arrays) => arrays.reduce((m, a) => a.reduce((n, v) => (v > n ? v : n), m), 0);

// The curves of `pairs`: for each pair its right (C) and left (C + 180) plane.
function curves(record, pairs) {
  return pairs.map((pair, i) => ({
    pair, className: `curve pair${i}`,
    right: planeIntensities(record, pair.right), left: planeIntensities(record, pair.left),
  }));
}

// The polar diagram of two plane pairs of `record`, titled `title`.
export function polarDiagram(record, pairs, title) {
  const size = 400;
  const centre = size / 2;
  const radius = 160;
  const shown = curves(record, pairs);
  const scale = niceCeiling(largest(shown.flatMap((c) => [c.right, c.left])));
  const point = (gamma, value, side) => {
    const r = (Math.max(value, 0) / scale) * radius;
    const a = (gamma * Math.PI) / 180;
    return [centre + side * r * Math.sin(a), centre + r * Math.cos(a)];
  };
  const svg = element("svg", {
    xmlns: svgNs, viewBox: `0 0 ${size} ${size + 50}`, role: "img", class: "diagram polar-diagram",
    "aria-label": `${title}: polar diagram, ${pairs.map((p) => p.name).join(" and ")}, up to ${scale} cd/klm`,
  });
  const grid = element("g", { class: "grid" });
  for (let ring = 1; ring <= 4; ++ring) {
    grid.append(element("circle", { cx: centre, cy: centre, r: (radius * ring) / 4 }));
    const [x, y] = point(165, (scale * ring) / 4, 1);
    grid.append(element("text", { x: format(x + 3), y: format(y - 2), class: "ring-label" },
      String(format((scale * ring) / 4))));
  }
  for (let gamma = 0; gamma <= 180; gamma += 30) {
    for (const side of gamma === 0 || gamma === 180 ? [1] : [1, -1]) {
      const [x, y] = point(gamma, scale, side);
      grid.append(element("line", { x1: centre, y1: centre, x2: format(x), y2: format(y) }));
      const [lx, ly] = point(gamma, scale * 1.1, side);
      grid.append(element("text", { x: format(lx), y: format(ly + 4), class: "angle-label" }, `${gamma}°`));
    }
  }
  svg.append(grid);
  const gammas = record.gammaAngles;
  const drawn = drawnIndices(gammas.length);
  for (const curve of shown) {
    const left = drawn.map((i) => point(gammas[i], curve.left[i], -1)).reverse();
    const right = drawn.map((i) => point(gammas[i], curve.right[i], 1));
    svg.append(element("path", { d: path([...left, ...right]), class: curve.className,
      "data-planes": curve.pair.name }));
  }
  // Which half is which plane, on each side, in the curve's colour.
  shown.forEach((curve, i) => {
    const y = 16 + i * 16;
    svg.append(element("text", { x: 8, y, class: `half ${curve.className}`, "data-half": "left" },
      `◀ C${float32Text(curve.pair.left)}`));
    svg.append(element("text", { x: size - 8, y, class: `half end ${curve.className}`, "data-half": "right" },
      `C${float32Text(curve.pair.right)} ▶`));
  });
  const legend = element("g", { class: "legend" });
  shown.forEach((curve, i) => {
    const x = 20 + i * 140;
    legend.append(element("line", { x1: x, y1: size + 14, x2: x + 28, y2: size + 14, class: curve.className }));
    legend.append(element("text", { x: x + 34, y: size + 18 }, curve.pair.name));
  });
  legend.append(element("text", { x: size - 20, y: size + 18, class: "end" }, "cd/klm"));
  svg.append(legend);
  return svg;
}

// Intensity against the gamma angle for each plane of two pairs.
export function cartesianDiagram(record, pairs, title) {
  const width = 480;
  const height = 316;
  // The legend has a row of its own above the plot, so that it never covers a curve.
  const box = { left: 52, right: width - 14, top: 42, bottom: height - 40 };
  const shown = curves(record, pairs);
  const scale = niceCeiling(largest(shown.flatMap((c) => [c.right, c.left])));
  const gammas = record.gammaAngles;
  const top = (gammas[gammas.length - 1] ?? 90) > 90 ? 180 : 90;
  const x = (g) => box.left + (g / top) * (box.right - box.left);
  const y = (v) => box.bottom - (Math.max(v, 0) / scale) * (box.bottom - box.top);
  const svg = element("svg", {
    xmlns: svgNs, viewBox: `0 0 ${width} ${height}`, role: "img", class: "diagram cartesian-diagram",
    "aria-label": `${title}: intensity against gamma, ${pairs.map((p) => p.name).join(" and ")}`,
  });
  const grid = element("g", { class: "grid" });
  for (let i = 0; i <= 4; ++i) {
    const v = (scale * i) / 4;
    grid.append(element("line", { x1: box.left, y1: format(y(v)), x2: box.right, y2: format(y(v)) }));
    grid.append(element("text", { x: box.left - 6, y: format(y(v) + 4), class: "end" }, String(format(v))));
  }
  for (let g = 0; g <= top; g += top / 6) {
    grid.append(element("line", { x1: format(x(g)), y1: box.top, x2: format(x(g)), y2: box.bottom }));
    grid.append(element("text", { x: format(x(g)), y: box.bottom + 16, class: "angle-label" }, `${g}°`));
  }
  grid.append(element("text", { x: box.right, y: height - 4, class: "end" }, "gamma"));
  grid.append(element("text", { x: 4, y: box.top - 8 }, "cd/klm"));
  svg.append(grid);
  const drawn = drawnIndices(gammas.length);
  shown.forEach((curve) => {
    for (const [side, values, angle] of [["right", curve.right, curve.pair.right], ["left", curve.left, curve.pair.left]]) {
      const points = drawn.map((i) => [x(gammas[i]), y(values[i])]);
      svg.append(element("path", { d: path(points), class: `${curve.className} ${side}`,
        "data-plane": `C${float32Text(angle)}` }));
    }
  });
  const legend = element("g", { class: "legend" });
  shown.flatMap((curve) => [[curve, "right", curve.pair.right], [curve, "left", curve.pair.left]])
    .forEach(([curve, side, angle], i) => {
      const lx = box.left + 40 + i * 90;
      legend.append(element("line", { x1: lx, y1: 10, x2: lx + 22, y2: 10, class: `${curve.className} ${side}` }));
      legend.append(element("text", { x: lx + 26, y: 14 }, `C${float32Text(angle)}`));
    });
  svg.append(legend);
  return svg;
}

// The diagram as a file of its own: its styles resolved into it, light on white.
const exportStyle = `text{font:11px sans-serif;fill:#444}.end{text-anchor:end}.angle-label{text-anchor:middle}
.grid circle,.grid line{fill:none;stroke:#c9d0d8}.curve{fill:none;stroke-width:2.2;stroke-linejoin:round}
path.pair0,line.pair0{stroke:#c0392b}path.pair1,line.pair1{stroke:#1f5fa8}.left{stroke-dasharray:6 4}
.polar-diagram .pair1{stroke-dasharray:6 4}text.pair0{fill:#c0392b}text.pair1{fill:#1f5fa8}.legend text{fill:#1d232a}text.name{font:bold 13px sans-serif;fill:#1d232a}`;

// The diagram as a file of its own, headed by the luminaire's name and the
// file's (`names`: { luminaire, file }), which its title repeats.
export function svgFile(svg, names) {
  const header = 40;
  const copy = svg.cloneNode(true);
  const [, , width, drawn] = copy.getAttribute("viewBox").split(" ").map(Number);
  const height = drawn + header;
  const body = element("g", { transform: `translate(0 ${header})` });
  body.append(...copy.childNodes);
  copy.setAttribute("viewBox", `0 0 ${width} ${height}`);
  copy.setAttribute("width", width);
  copy.setAttribute("height", height);
  const luminaire = names.luminaire || "(no name)";
  copy.append(element("title", {}, `${luminaire}, ${names.file}`), element("rect", { width, height, fill: "#fff" }),
    element("style", {}, exportStyle), element("text", { x: 8, y: 16, class: "name" }, luminaire),
    element("text", { x: 8, y: 32 }, names.file), body);
  return new Blob([new XMLSerializer().serializeToString(copy)], { type: "image/svg+xml" });
}

// The same drawn at twice its size into a PNG.
export async function pngFile(svg, names) {
  const url = URL.createObjectURL(svgFile(svg, names));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth * 2;
    canvas.height = image.naturalHeight * 2;
    const context = canvas.getContext("2d");
    context.scale(2, 2);
    context.drawImage(image, 0, 0);
    return await new Promise((resolve, reject) =>
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("no PNG"))), "image/png"));
  } finally {
    URL.revokeObjectURL(url);
  }
}
