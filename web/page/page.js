// The page: EULUMDAT files in (picked, a folder, or dropped), for each the
// command line's messages, what was read, a polar diagram and the outputs to
// download, one by one or all in one zip. Everything happens in the page.
import createCandorix from "candorix";
import wasmBytes from "candorix-wasm-bytes";
import { zipSync } from "fflate";
import { readIes } from "./ies_text.js";
import { polarDiagram } from "./polar.js";

const symmetryNames = [
  "none",
  "about the vertical axis",
  "to the C0-C180 plane",
  "to the C90-C270 plane",
  "to the C0-C180 and C90-C270 planes",
];

const fileInput = document.getElementById("files");
const folderInput = document.getElementById("folder");
const dropZone = document.getElementById("drop");
const resultList = document.getElementById("results");
const status = document.getElementById("status");
const zipButton = document.getElementById("zip");
const clearButton = document.getElementById("clear");

const compiled = WebAssembly.compile(wasmBytes);
let converter = null;  // made again after a failure inside the module
const outputs = [];    // { path, bytes, url } of every output shown
let queue = Promise.resolve();

async function candorix() {
  converter ??= await createCandorix({ wasm: await compiled });
  return converter;
}

function node(name, attributes = {}, ...children) {
  const element = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  element.append(...children);
  return element;
}

const count = (n, noun) => `${n} ${noun}${n === 1 ? "" : "s"}`;
const baseName = (path) => path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);

function byteCount(count) {
  if (count < 1024) return `${count} bytes`;
  if (count < 1024 * 1024) return `${(count / 1024).toFixed(1)} KB`;
  return `${(count / (1024 * 1024)).toFixed(1)} MB`;
}

// One converted or refused file as a list item.
function resultItem(path, result, readFailure) {
  const item = node("li", { class: result.ok ? "result" : "result refused" });
  item.append(node("h2", {}, path));
  if (!result.ok) {
    item.append(node("p", { class: "message error" }, `Could not read file ${path}`));
    const where = result.line > 0 ? `line ${result.line}: ` : "";
    item.append(node("p", { class: "reason" }, readFailure ?? `${where}${result.reason}`));
    return item;
  }
  for (const output of result.outputs) {
    item.append(node("p", { class: "message" }, `IESNA file ${output.path} written`));
  }
  const facts = node("dl", { class: "facts" });
  facts.append(node("dt", {}, "Luminaire"), node("dd", {}, result.luminaireName || "(no name)"));
  facts.append(node("dt", {}, "Symmetry"),
    node("dd", {}, `${result.symmetry}: ${symmetryNames[result.symmetry] ?? "unknown"}`));
  facts.append(node("dt", {}, "Lamp sets"), node("dd", {}, String(result.outputs.length)));
  item.append(facts);
  if (result.outputs.length === 0) {
    item.append(node("p", { class: "note" }, "The file has no lamp set: there is nothing to write."));
    return item;
  }

  const parsed = result.outputs.map((output) => readIes(output.bytes));
  const table = node("table", { class: "lamps" });
  table.append(node("thead", {}, node("tr", {}, ...["Output", "Lamps", "Lamp type", "lm/lamp", "W"]
    .map((heading) => node("th", { scope: "col" }, heading)))));
  const body = node("tbody");
  result.outputs.forEach((output, i) => {
    const url = URL.createObjectURL(new Blob([output.bytes], { type: "application/octet-stream" }));
    outputs.push({ path: output.path, bytes: output.bytes, url });
    const name = baseName(output.path);
    const link = node("a", { href: url, download: name }, name);
    const ies = parsed[i];
    body.append(node("tr", {},
      node("td", {}, link, node("span", { class: "size" }, ` ${byteCount(output.bytes.length)}`)),
      node("td", {}, ies ? String(ies.lampCount) : ""),
      node("td", {}, ies ? ies.lamp : ""),
      node("td", {}, ies ? String(ies.lumenPerLamp) : ""),
      node("td", {}, ies ? String(ies.inputWatts) : "")));
  });
  table.append(body);
  item.append(node("div", { class: "table-scroll" }, table));
  let diagram = null;
  try {
    diagram = parsed[0] && polarDiagram(parsed[0], path);
  } catch {
    diagram = null;
  }
  item.append(diagram
    ? node("figure", { class: "polar" }, diagram,
      node("figcaption", {}, "Light distribution, candela per 1000 lumen"))
    : node("p", { class: "note" }, "No diagram for this file."));
  return item;
}

async function convertFile(file, path) {
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    return resultItem(path, { ok: false }, `the browser could not read the file (${error.name})`);
  }
  let result;
  try {
    result = (await candorix()).convert(bytes, path);
  } catch (error) {
    converter = null;  // start the next file on a fresh instance
    return resultItem(path, { ok: false }, `the conversion failed (${error.message})`);
  }
  return resultItem(path, result);
}

// Converts the files one after another, showing each as soon as it is done.
function convertAll(entries) {
  queue = queue.then(async () => {
    if (entries.length === 0) {
      status.textContent = "No .ldt file found.";
      return;
    }
    let done = 0;
    for (const { file, path } of entries) {
      status.textContent = `Converting ${path} (${done + 1} of ${entries.length})`;
      resultList.append(await convertFile(file, path));
      ++done;
      await new Promise((resolve) => setTimeout(resolve));  // let the page draw
    }
    const refused = resultList.querySelectorAll(".refused").length;
    status.textContent = `${count(resultList.children.length, "file")}, ${refused} refused, ` +
      `${count(outputs.length, "IES file")} ready.`;
  }).catch((error) => {
    status.textContent = `Something went wrong: ${error.message}`;
  }).finally(() => {
    zipButton.disabled = outputs.length === 0;
    clearButton.disabled = resultList.children.length === 0;
  });
  return queue;
}

const isLdt = (name) => /\.ldt$/i.test(name);

fileInput.addEventListener("change", () => {
  convertAll([...fileInput.files].map((file) => ({ file, path: file.name })));
  fileInput.value = "";
});

folderInput.addEventListener("change", () => {
  convertAll([...folderInput.files].filter((file) => isLdt(file.name))
    .map((file) => ({ file, path: file.webkitRelativePath || file.name })));
  folderInput.value = "";
});

// The files of a dropped folder, at any depth; only .ldt files are taken from folders.
async function folderFiles(directory) {
  const found = [];
  const reader = directory.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return found;
    for (const entry of batch) {
      if (entry.isDirectory) {
        found.push(...await folderFiles(entry));
      } else if (isLdt(entry.name)) {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        found.push({ file, path: entry.fullPath.replace(/^\//, "") });
      }
    }
  }
}

for (const type of ["dragenter", "dragover"]) {
  dropZone.addEventListener(type, (event) => {
    event.preventDefault();
    dropZone.classList.add("over");
  });
}
dropZone.addEventListener("dragleave", () => dropZone.classList.remove("over"));
dropZone.addEventListener("drop", async (event) => {
  event.preventDefault();
  dropZone.classList.remove("over");
  const entries = [];
  const items = [...event.dataTransfer.items].map((item) => [item.webkitGetAsEntry?.(), item.getAsFile()]);
  for (const [entry, file] of items) {
    try {
      if (entry?.isDirectory) {
        entries.push(...await folderFiles(entry));
      } else if (file) {
        entries.push({ file, path: file.name });
      }
    } catch {
      status.textContent = "Some files of the dropped folder could not be read.";
    }
  }
  convertAll(entries);
});

// Every output in one zip, named by its path; repeated names get a number.
zipButton.addEventListener("click", () => {
  const files = {};
  for (const { path, bytes } of outputs) {
    const clean = path.replace(/\\/g, "/").replace(/^([a-zA-Z]:)?\/+/, "");
    let name = clean;
    for (let n = 2; name in files; ++n) name = clean.replace(/(\.[^./]*)?$/, ` (${n})$1`);
    files[name] = bytes;
  }
  const url = URL.createObjectURL(new Blob([zipSync(files, { level: 6 })], { type: "application/zip" }));
  const link = node("a", { href: url, download: "candorix-ies.zip", hidden: "" });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
});

clearButton.addEventListener("click", () => {
  for (const { url } of outputs) URL.revokeObjectURL(url);
  outputs.length = 0;
  resultList.replaceChildren();
  status.textContent = "";
  zipButton.disabled = true;
  clearButton.disabled = true;
  fileInput.focus();
});

// Ready once the module is: tests and people can tell by the attribute.
candorix().then(() => {
  document.body.dataset.readyAfterMs = String(Math.round(performance.now()));
  document.body.dataset.ready = "true";
}, (error) => {
  status.textContent = `The converter could not start: ${error.message}`;
});
