// The polar diagram of a distribution: the C0-C180 and C90-C270 planes in
// candela per 1000 lumen, nadir at the bottom, as an SVG element.
import { planeIntensities } from "./ies_text.js";

const svgNs = "http://www.w3.org/2000/svg";
const size = 400;
const centre = size / 2;
const radius = 160;

export const planePairs = [
  { name: "C0-C180", right: 0, left: 180, className: "curve c0" },
  { name: "C90-C270", right: 90, left: 270, className: "curve c90" },
];

function element(name, attributes, text) {
  const node = document.createElementNS(svgNs, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

// A round scale at or above `value`: 1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten.
function niceCeiling(value) {
  if (!(value > 0) || !Number.isFinite(value)) return 1;
  const power = 10 ** Math.floor(Math.log10(value));
  for (const step of [1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10]) {
    if (value <= step * power * (1 + 1e-9)) return step * power;
  }
  return 10 * power;
}

function point(gamma, value, scale, side) {
  const r = (Math.max(value, 0) / scale) * radius;
  const a = (gamma * Math.PI) / 180;
  return [centre + side * r * Math.sin(a), centre + r * Math.cos(a)];
}

const format = (n) => Math.round(n * 100) / 100;

// The diagram of `ies` (from readIes), with `title` as its accessible name.
export function polarDiagram(ies, title) {
  const curves = planePairs.map((pair) => ({
    ...pair,
    rightValues: planeIntensities(ies, pair.right),
    leftValues: planeIntensities(ies, pair.left),
  }));
  const largest = Math.max(0, ...curves.flatMap((c) => [...c.rightValues, ...c.leftValues]));
  const scale = niceCeiling(largest);

  const svg = element("svg", {
    viewBox: `0 0 ${size} ${size + 30}`, role: "img", class: "polar-diagram",
    "aria-label": `${title}: polar diagram, C0-C180 and C90-C270, up to ${scale} cd/klm`,
  });
  const grid = element("g", { class: "grid" });
  for (let ring = 1; ring <= 4; ++ring) {
    const r = (radius * ring) / 4;
    grid.append(element("circle", { cx: centre, cy: centre, r }));
    // Labelled up and to the right, where a downlight's curves seldom go.
    const [x, y] = point(165, (scale * ring) / 4, scale, 1);
    grid.append(element("text", { x: format(x + 3), y: format(y - 2), class: "ring-label" },
      String(format((scale * ring) / 4))));
  }
  for (let gamma = 0; gamma <= 180; gamma += 30) {
    for (const side of gamma === 0 || gamma === 180 ? [1] : [1, -1]) {
      const [x, y] = point(gamma, scale, scale, side);
      grid.append(element("line", { x1: centre, y1: centre, x2: format(x), y2: format(y) }));
      const [lx, ly] = point(gamma, scale * 1.1, scale, side);
      grid.append(element("text", { x: format(lx), y: format(ly + 4), class: "angle-label" },
        `${gamma}°`));
    }
  }
  svg.append(grid);

  for (const curve of curves) {
    const left = ies.vertical.map((g, i) => point(g, curve.leftValues[i], scale, -1)).reverse();
    const right = ies.vertical.map((g, i) => point(g, curve.rightValues[i], scale, 1));
    const d = [...left, ...right]
      .map(([x, y], i) => `${i === 0 ? "M" : "L"}${format(x)},${format(y)}`).join("");
    svg.append(element("path", { d, class: curve.className, "data-planes": curve.name }));
  }

  const legend = element("g", { class: "legend" });
  curves.forEach((curve, i) => {
    const y = size + 18;
    const x = 20 + i * 130;
    legend.append(element("line", { x1: x, y1: y - 4, x2: x + 28, y2: y - 4, class: curve.className }));
    legend.append(element("text", { x: x + 34, y }, curve.name));
  });
  legend.append(element("text", { x: size - 20, y: size + 18, class: "unit" }, "cd/klm"));
  svg.append(legend);
  return svg;
}
