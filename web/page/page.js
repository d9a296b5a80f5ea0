// The page: EULUMDAT and LM-63 files and GLDF archives in (chosen, a chosen
// folder, or dropped), converted in a worker; a summary of every file, then
// for each its messages, warnings, diagrams, data and outputs to download,
// one by one or all in one zip. Everything happens in the page.
import workerSource from "candorix-worker-source";
import { zipSync } from "fflate";
import { cartesianDiagram, pngFile, polarDiagram, svgFile } from "./diagrams.js";
import { chosenFiles, droppedFiles } from "./input.js";
import { zipEntryNames } from "./names.js";
import {
  candelaTable, defaultPairs, float32Text, planePairs, spread, storedAngles, tableText,
} from "./photometry.js";

const symmetryNames = [
  "none",
  "about the vertical axis",
  "to the C0-C180 plane",
  "to the C90-C270 plane",
  "to the C0-C180 and C90-C270 planes",
];
const kOpenDetails = 3;  // the first files' details are shown unfolded
const kWorkerMemoryLimit = 64 * 1024 * 1024;  // a worker past this is replaced
const kLargestTable = 40_000;  // candela table cells shown on the page; more are offered as a file

const $ = (id) => document.getElementById(id);
const fileInput = $("files");
const folderInput = $("folder");
const dropZone = $("drop");
const resultList = $("results");
const status = $("status");
const zipButton = $("zip");
const clearButton = $("clear");
const summary = $("summary");
const summaryBody = summary.querySelector("tbody");
const refusedOnly = $("refused-only");
const skippedList = $("skipped");
const editionSelect = $("lm63");

// The LM-63 edition of the outputs: chosen on the page, remembered for the
// next visit where the browser keeps storage for the page.
const kEditionKey = "candorix.lm63";
try {
  const remembered = localStorage.getItem(kEditionKey);
  if ([...editionSelect.options].some((o) => o.value === remembered)) editionSelect.value = remembered;
} catch {
  // no storage for a page opened this way: the default stays
}
editionSelect.addEventListener("change", () => {
  try {
    localStorage.setItem(kEditionKey, editionSelect.value);
  } catch {
    // not remembered, still used
  }
});

const outputs = [];  // { path, blob, url, lm63 } of every output shown
let fileCount = 0;
let refusedCount = 0;
let queue = Promise.resolve();
// Each new input and Clear begin a new generation; a batch of an older one
// stops at its next file, and nothing it converted is shown.
let generation = 0;
let converting = false;  // a batch waits on the worker

// ---- The worker -----------------------------------------------------------

const workerUrl = URL.createObjectURL(new Blob([workerSource], { type: "text/javascript" }));
let worker = null;
let nextId = 0;
const pending = new Map();

function startWorker() {
  worker = new Worker(workerUrl);
  worker.onmessage = ({ data }) => {
    pending.get(data.id)?.resolve(data);
    pending.delete(data.id);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    for (const { reject } of pending.values()) reject(new Error(event.message || "the worker stopped"));
    pending.clear();
    worker.terminate();
    worker = null;
  };
}

// Ends the batch in progress: a conversion under way is abandoned with its worker.
function stopBatch() {
  ++generation;
  if (worker && converting) {
    worker.terminate();
    worker = null;
    for (const { reject } of pending.values()) reject(new Error("stopped"));
    pending.clear();
  }
}

// The worker's items for one file. Its memory grows with the largest file it
// converted and never shrinks, so a worker that grew large is replaced.
async function convertInWorker(entry) {
  if (!worker) startWorker();
  const id = ++nextId;
  const answer = await new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, ...entry });
  });
  if (answer.memoryBytes > kWorkerMemoryLimit) {
    worker.terminate();
    startWorker();
  }
  return answer.items;
}

// ---- Building the page ----------------------------------------------------

function node(name, attributes = {}, ...children) {
  const element = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) {
    if (value !== undefined && value !== false) element.setAttribute(key, value === true ? "" : value);
  }
  element.append(...children);
  return element;
}

const count = (n, noun) => `${n} ${noun}${n === 1 ? "" : "s"}`;
const baseName = (path) => path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
const number = (v, digits = 1) => (Number.isFinite(v) ? String(Number(v.toFixed(digits))) : String(v));
const degrees = (v) => (v === null ? "not reached" : `${number(v)}°`);

function byteCount(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = node("a", { href: url, download: name, hidden: true });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// A table in a box that scrolls sideways; a box that is `wide` can take the
// focus, so that the keyboard scrolls it too.
function table(className, headings, rows, caption, wide = false) {
  const box = wide ? { tabindex: "0", role: "region", "aria-label": caption } : {};
  return node("div", { class: "table-scroll", ...box }, node("table", { class: className },
    ...(caption ? [node("caption", {}, caption)] : []),
    node("thead", {}, node("tr", {}, ...headings.map((h) => node("th", { scope: "col" }, h)))),
    node("tbody", {}, ...rows.map((cells) => node("tr", {}, ...cells.map((c, i) =>
      (i === 0 && headings.length > 2 ? node("th", { scope: "row" }, c) : node("td", {}, c))))))));
}

function facts(pairs, className = "facts") {
  const list = node("dl", { class: className });
  for (const [term, value] of pairs) list.append(node("dt", {}, term), node("dd", {}, value));
  return list;
}

// The lamp count as a reader should take it: a negative count marks absolute photometry.
function lampCount(lamp) {
  return lamp.count < 0 ? `absolute photometry (${lamp.count})` : String(lamp.count);
}

// The diagrams with their plane-pair choice, and the figures of the shown planes.
function diagrams(record, title, id) {
  const pairs = planePairs(record);
  const chosen = defaultPairs(pairs);
  const box = node("div", { class: "diagrams" });
  if (pairs.length === 0 || record.gammaAngles.length === 0) {
    box.append(node("p", { class: "note" }, "No diagram: the file holds no intensities."));
    return box;
  }
  // Each list holds the shown pair first and every other pair once it is
  // focused or pressed, or in a task of its own soon after: files with
  // thousands of C-planes open fast.
  const selects = chosen.map((pair, i) => {
    const shownIndex = pairs.indexOf(pair);
    const select = node("select", { id: `${id}-pair${i}`, class: `pair-select pair${i}` },
      node("option", { value: String(shownIndex) }, pair.name));
    const fill = () => {
      const current = select.value;
      select.replaceChildren(...pairs.map((p, n) => node("option", { value: String(n) }, p.name)));
      select.value = current;
      for (const type of ["focus", "pointerdown"]) select.removeEventListener(type, fill);
      clearTimeout(later);
    };
    for (const type of ["focus", "pointerdown"]) select.addEventListener(type, fill);
    const later = setTimeout(fill, 100 + 50 * i);
    return select;
  });
  const controls = node("div", { class: "pair-controls" }, ...selects.map((select, i) =>
    node("label", { for: select.id }, `${i === 0 ? "First" : "Second"} plane pair `, select)));
  const polar = node("figure", { class: "diagram-figure" });
  const cartesian = node("figure", { class: "diagram-figure" });
  const angles = node("div", { class: "angles" });
  const draw = () => {
    const shown = selects.map((s) => pairs[Number(s.value)]);
    const figures = [
      [polar, polarDiagram(record, shown, title), "Polar diagram", "polar"],
      [cartesian, cartesianDiagram(record, shown, title), "Intensity against gamma", "cartesian"],
    ];
    const names = { luminaire: record.luminaireName, file: title };
    for (const [figure, svg, caption, kind] of figures) {
      const name = `${baseName(title).replace(/\.[^.]*$/, "")}-${kind}`;
      svg.setAttribute("aria-details", `${id}-candela`);  // the values it draws, as text
      const values = node("a", { href: `#${id}-candela` }, "candela table");
      values.addEventListener("click", (event) => {
        event.preventDefault();
        openAndFocus($(`${id}-candela`));
      });
      figure.replaceChildren(svg, node("figcaption", {}, `${caption}, cd/klm (the values: `, values, ") ",
        button("SVG", () => download(svgFile(svg, names), `${name}.svg`), `${caption} as SVG`),
        button("PNG", async () => download(await pngFile(svg, names), `${name}.png`), `${caption} as PNG`)));
    }
    angles.replaceChildren(angleTable(record, shown,
      "Angles of each shown pair where the intensity falls to 50 % and 10 % of the pair's maximum"));
  };
  for (const select of selects) select.addEventListener("change", draw);
  draw();
  box.append(controls, node("div", { class: "figures" }, polar, cartesian), angles);
  if (pairs.length > 1) {
    box.append(lazyDetails("all-angles", `Beam and field angles of all ${pairs.length} plane pairs`,
      () => angleTable(record, pairs, "Angles of every plane pair where the intensity falls to 50 % and 10 % " +
        "of the pair's maximum")));
  }
  return box;
}

// The beam and field angles of plane pairs, measured on the lobe that holds each pair's maximum.
function angleTable(record, pairs, caption) {
  return table("data angle-table", ["Planes", "Beam angle (50 %)", "Field angle (10 %)"],
    pairs.map((pair) => [pair.name, degrees(spread(record, pair, 0.5)), degrees(spread(record, pair, 0.1))]),
    caption);
}

// A folded section whose content is made when it is first opened (or printed):
// files with many planes or angles open fast.
function lazyDetails(className, title, make) {
  const details = node("details", { class: `lazy ${className}` }, node("summary", {}, title));
  const fill = () => {
    if (details.dataset.filled) return;
    details.dataset.filled = "true";
    details.append(make());
  };
  details.addEventListener("toggle", () => { if (details.open) fill(); });
  details.fill = fill;
  return details;
}

function button(text, action, label) {
  const element = node("button", { type: "button", class: "small", "aria-label": label }, text);
  element.addEventListener("click", action);
  return element;
}

function dataTables(record) {
  const mm = (v) => `${v} mm`;
  const geometry = table("data", ["Part", "Length", "Width", "Height"], [
    ["Luminaire", mm(record.luminaireLength), mm(record.luminaireWidth), mm(record.luminaireHeight)],
    ["Luminous area", mm(record.areaLength), mm(record.areaWidth), `C0 ${mm(record.areaHeightC0)}, ` +
      `C90 ${mm(record.areaHeightC90)}, C180 ${mm(record.areaHeightC180)}, C270 ${mm(record.areaHeightC270)}`],
  ], "Dimensions");
  // The colour lines as the file writes them ("nw/4000K", "1B/85"), not the numbers they begin with.
  const lamps = table("data lamps", ["Set", "Lamps", "Lamp type", "Flux (lm)", "Colour appearance",
    "Colour rendering", "W"],
  record.lampSets.map((lamp, i) => [String(i + 1), lampCount(lamp), lamp.type, number(lamp.totalFlux),
    lamp.colourAppearanceText, lamp.colourRenderingText, number(lamp.wattage)]), "Lamp sets");
  const rooms = [0.6, 0.8, 1, 1.25, 1.5, 2, 2.5, 3, 4, 5];
  const ratios = table("data", ["Room index", ...rooms.map(String)],
    [["Direct ratio", ...[...record.directRatios].map((v) => number(v, 3))]], "Direct ratios");
  const photometry = facts([
    ["Light output ratio (LOR)", `${number(record.lightOutputRatio)} %`],
    ["Downward flux fraction (DFF)", `${number(record.downwardFluxFraction)} %`],
    ["Intensity factor", number(record.intensityFactor, 3)],
    ["Tilt", `${number(record.tilt)}°`],
    ["C-planes", `${record.cPlaneCount} every ${float32Text(record.cPlaneStep)}°, ${record.storedPlaneCount} stored`],
    ["Gamma angles", `${record.gammaCount} every ${float32Text(record.gammaStep)}°`],
    ["Company", record.companyId], ["Report", record.reportNumber],
    ["Luminaire number", record.luminaireNumber], ["File name", record.fileName],
    ["Date, user", record.dateUser],
  ]);
  const blocks = [node("h3", {}, "Data"), photometry, geometry, lamps, ratios];
  if (record.lampSets.some((lamp) => lamp.count < 0)) {
    blocks.splice(1, 0, node("p", { class: "note absolute" }, "Absolute photometry: a negative lamp count " +
      "means the luminaire was measured as a whole (as LED luminaires are), not with separately rated " +
      "lamps; the flux given is then the luminaire's own, and its size says nothing about a number of lamps."));
  }
  return blocks;
}

// One file's details.
function resultItem(item, index) {
  const { path, result } = item;
  const id = `file-${index}`;
  const details = node("details", { id, class: result.ok ? "result" : "result refused",
    open: index < kOpenDetails });
  details.append(node("summary", {}, node("h2", {}, path)));
  if (!result.ok) {
    details.append(node("p", { class: "message error" }, `Could not read file ${path}`),
      node("p", { class: "reason" }, `${result.line > 0 ? `line ${result.line}: ` : ""}${result.reason}`));
    return details;
  }
  const { record } = result;
  // An LM-63 input gives its EULUMDAT file, as the command line says.
  const kind = result.sourceFormat === "LM-63" ? "EULUMDAT" : "IESNA";
  for (const output of result.outputs) {
    details.append(node("p", { class: "message" }, `${kind} file ${output.path} written`));
  }
  if (item.warnings.length > 0) {
    details.append(node("ul", { class: "warnings", "aria-label": "Warnings" },
      ...item.warnings.map((w) => node("li", {}, w))));
  }
  const max = item.maximum;
  details.append(facts([
    ["Luminaire", record.luminaireName || "(no name)"],
    ["Symmetry", `${record.symmetry}: ${symmetryNames[record.symmetry] ?? "unknown"}`],
    ["Lamp sets", String(record.lampSetCount)],
    ["Imax", max ? `${number(max.value)} cd/klm at C${float32Text(max.c)}, gamma ${float32Text(max.gamma)}°` : "none"],
    ["Outputs", `LM-63-${item.lm63}`],
  ], "facts read"));
  if (result.outputs.length === 0) {
    details.append(node("p", { class: "note" }, "The file has no lamp set: there is nothing to write."));
  } else {
    details.append(table("data outputs", ["Output", "Size", "Lamps", "Lamp type"],
      result.outputs.map((output, i) => {
        const url = URL.createObjectURL(output.blob);
        outputs.push({ path: output.path, blob: output.blob, url, lm63: item.lm63, kind });
        const lamp = record.lampSets[i] ?? { count: 0, type: "" };
        return [node("a", { href: url, download: baseName(output.path) }, baseName(output.path)),
          byteCount(output.size), lampCount(lamp), lamp.type];
      })));
  }
  details.append(diagrams(record, path, id), candelaSection(record, result.outputs[0], id), ...dataTables(record));
  return details;
}

// The intensities as the output holds them (the C-planes it lists, by
// gamma, in cd/klm as written), or the record's stored rows when the file
// has no output: the diagrams' values as text, to read or to copy into a
// spreadsheet as tab-separated text.
function candelaSection(record, output, id) {
  const values = () => (output ? output.blob.text().then(candelaTable) : Promise.resolve(null))
    .then((found) => found ?? recordTable(record));
  const cells = (record.cPlaneCount + 1) * record.gammaCount;
  const section = lazyDetails("candela", "Candela table (cd/klm)", () => {
    if (cells > kLargestTable) {
      // Too many cells for a page to lay out well: the table goes to a file instead.
      const name = `${baseName(output?.path ?? "lamp").replace(/\.[^.]*$/, "")}-candela.tsv`;
      return node("p", { class: "candela-box" }, `${record.storedPlaneCount} C-planes by ${record.gammaCount} ` +
        "gamma angles are more than this page shows as a table. ", button("Download as TSV", async () => {
        download(new Blob([tableText(await values())], { type: "text/tab-separated-values" }), name);
      }, `Download as TSV: the candela table as tab-separated text, ${name}`));
    }
    const box = node("div", { class: "candela-box" }, node("p", { class: "note" }, "Reading the values…"));
    values().then((values) => {
      const copied = node("span", { class: "note", role: "status" });
      const copy = button("Copy as TSV", async () => {
        copied.textContent = await copyText(tableText(values)) ? "Copied." : "The browser did not allow copying.";
      }, "Copy as TSV: the candela table as tab-separated text");
      box.replaceChildren(node("p", {}, copy, " ", copied), table("data candela-table", ["C \\ gamma", ...values.gammas],
        values.rows.map((row, i) => [`C${values.planes[i]}`, ...row]),
        `Luminous intensity in cd/klm${output ? `, as ${baseName(output.path)} holds it` : ""}: ` +
        "a row per C-plane, a column per gamma angle", true));
    });
    return box;
  });
  section.id = `${id}-candela`;
  return section;
}

function recordTable(record) {
  const one = (v) => (Number.isFinite(v) ? v.toFixed(1) : String(v));
  const n = record.gammaCount;
  return {
    planes: storedAngles(record).map(float32Text),
    gammas: [...record.gammaAngles].map(float32Text),
    rows: storedAngles(record).map((_, r) => [...record.intensities.subarray(r * n, (r + 1) * n)].map(one)),
  };
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

// Opens a folded section (and the file's details around it) and puts the focus on its heading.
function openAndFocus(details) {
  for (let d = details; d; d = d.parentElement?.closest("details")) d.open = true;
  details.querySelector(":scope > summary").focus();
  details.scrollIntoView?.({ block: "start" });
}

function summaryRow(item, index) {
  const { path, result } = item;
  const link = node("a", { href: `#file-${index}` }, path);
  link.addEventListener("click", (event) => {
    event.preventDefault();
    openAndFocus($(`file-${index}`));
  });
  const record = result.ok ? result.record : null;
  return node("tr", { class: result.ok ? "" : "refused" },
    node("th", { scope: "row" }, link),
    node("td", {}, result.ok ? (item.warnings.length ? `converted, ${count(item.warnings.length, "warning")}`
      : "converted") : "refused"),
    node("td", {}, record?.luminaireName ?? ""),
    node("td", {}, record ? String(record.symmetry) : ""),
    node("td", {}, String(result.outputs.length)),
    node("td", {}, item.maximum ? `${number(item.maximum.value)} cd/klm` : ""));
}

function show(item) {
  const index = fileCount++;
  if (!item.result.ok) ++refusedCount;
  resultList.append(resultItem(item, index));
  summaryBody.append(summaryRow(item, index));
  summary.hidden = fileCount < 2;
  zipButton.disabled = outputs.length === 0;
  clearButton.disabled = false;
}

function showSkipped(skipped) {
  if (skipped.length === 0) return;
  skippedList.hidden = false;
  const list = skippedList.querySelector("ul");
  list.append(...skipped.map(({ path, why }) => node("li", {}, `${path}: ${why}`)));
  skippedList.querySelector("summary").textContent = `${count(list.children.length, "file")} skipped`;
}

function tally() {
  const skipped = skippedList.querySelector("ul").children.length;
  // The outputs counted by kind: LM-63 files, EULUMDAT files, or both.
  const ies = outputs.filter((output) => output.kind === "IESNA").length;
  const ldt = outputs.length - ies;
  const ready = ies > 0 && ldt > 0 ? `${count(ies, "IES file")} and ${count(ldt, "EULUMDAT file")}`
    : ldt > 0 ? count(ldt, "EULUMDAT file") : count(ies, "IES file");
  status.textContent = `${count(fileCount, "file")}, ${refusedCount} refused, ` +
    `${ready} ready.${skipped ? ` ${count(skipped, "file")} skipped.` : ""}`;
}

// Converts the files one after another, showing each as soon as it is done.
// `started` is when the user gave them (for the first render's timing).
function convertAll(collection, started, batch) {
  // The edition chosen when the files were given is every output's.
  const lm63 = Number(editionSelect.value);
  queue = queue.then(async () => {
    if (batch !== generation) return;
    showSkipped(collection.skipped);
    for (const { path, reason } of collection.failures) {
      show({ path, result: { ok: false, reason, line: 0, outputs: [] } });
    }
    if (collection.files.length === 0 && collection.failures.length === 0) {
      status.textContent = collection.skipped.length ? "No .ldt, .ies or .gldf file among them." : "No file given.";
      return;
    }
    let done = 0;
    for (const entry of collection.files) {
      if (batch !== generation) return;
      status.textContent = `Converting ${entry.path} (${done + 1} of ${collection.files.length})`;
      let items;
      converting = true;
      try {
        items = await convertInWorker({ ...entry, lm63 });
      } catch (error) {
        items = [{ path: entry.path, result: { ok: false, reason: `the conversion failed (${error.message})`,
          line: 0, outputs: [] } }];
      }
      converting = false;
      if (batch !== generation) return;
      items.forEach(show);
      if (done++ === 0) document.body.dataset.firstRenderMs = String(Math.round(performance.now() - started));
    }
    tally();
  }).catch((error) => {
    status.textContent = `Something went wrong: ${error.message}`;
  }).finally(() => {
    zipButton.disabled = outputs.length === 0;
    clearButton.disabled = fileCount === 0 && skippedList.hidden;
  });
  return queue;
}

// ---- Input ----------------------------------------------------------------

for (const input of [fileInput, folderInput]) {
  input.addEventListener("change", () => {
    const started = performance.now();
    stopBatch();
    convertAll(chosenFiles(input.files), started, generation);
    input.value = "";
  });
}

for (const type of ["dragenter", "dragover"]) {
  dropZone.addEventListener(type, (event) => {
    event.preventDefault();
    dropZone.classList.add("over");
  });
}
dropZone.addEventListener("dragleave", () => dropZone.classList.remove("over"));
dropZone.addEventListener("drop", (event) => {
  event.preventDefault();
  const started = performance.now();
  dropZone.classList.remove("over");
  stopBatch();
  const batch = generation;
  droppedFiles(event.dataTransfer).then((collection) => convertAll(collection, started, batch), (error) => {
    if (batch === generation) status.textContent = `The dropped items could not be read: ${error.message}`;
  });
});

refusedOnly.addEventListener("change", () => {
  document.body.classList.toggle("refused-only", refusedOnly.checked);
});

// Every output in one zip, each entry one safe file name made from its path.
zipButton.addEventListener("click", async () => {
  const files = {};
  const names = zipEntryNames(outputs.map((output) => output.path));
  for (const [i, { blob }] of outputs.entries()) files[names[i]] = new Uint8Array(await blob.arrayBuffer());
  // Named for what it holds: EULUMDAT files (the outputs of LM-63 inputs),
  // LM-63 files, after the edition when every one is of one later edition,
  // or both kinds.
  const eulumdat = outputs.filter((output) => /\.ldt$/i.test(output.path)).length;
  const editions = new Set(outputs.map((output) => output.lm63));
  const [only] = editions;
  const ies = editions.size === 1 && only !== 1995 ? `candorix-ies-lm63-${only}.zip` : "candorix-ies.zip";
  const name = eulumdat === 0 ? ies : eulumdat === outputs.length ? "candorix-ldt.zip" : "candorix-outputs.zip";
  download(new Blob([zipSync(files, { level: 6 })], { type: "application/zip" }), name);
});

clearButton.addEventListener("click", () => {
  stopBatch();
  for (const { url } of outputs) URL.revokeObjectURL(url);
  outputs.length = 0;
  fileCount = 0;
  refusedCount = 0;
  resultList.replaceChildren();
  summaryBody.replaceChildren();
  summary.hidden = true;
  skippedList.hidden = true;
  skippedList.querySelector("ul").replaceChildren();
  status.textContent = "";
  zipButton.disabled = true;
  clearButton.disabled = true;
  fileInput.focus();
});

// Printing shows every file's details; they fold back afterwards.
let folded = [];
addEventListener("beforeprint", () => {
  for (const d of resultList.querySelectorAll("details.lazy")) d.fill();
  folded = [...resultList.querySelectorAll("details:not([open])")];
  for (const d of folded) d.open = true;
});
addEventListener("afterprint", () => {
  for (const d of folded) d.open = false;
  folded = [];
});

// Ready once the worker answers: tests and people can tell by the attribute.
startWorker();
convertInWorker({ file: new Blob([]), path: "warm-up.ldt", gldf: false }).then(() => {
  document.body.dataset.readyAfterMs = String(Math.round(performance.now()));
  document.body.dataset.ready = "true";
}, (error) => {
  status.textContent = `The converter could not start: ${error.message}`;
});
