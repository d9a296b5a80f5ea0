// The page's conversion worker: it reads each file it is sent, converts it
// (each EULUMDAT and LM-63 member of a GLDF archive on its own, as a file of
// its kind is converted) and posts back the outputs and the record with what
// the viewer shows first, so that the page never waits on a conversion.
import createCandorix from "candorix";
import wasmBytes from "candorix-wasm-bytes";
import { unzipSync } from "fflate";
import { containerMemberPaths, memberNames } from "./names.js";
import { maximum, warnings } from "./photometry.js";

const converter = createCandorix({ wasm: wasmBytes });
// The members of an archive that are converted: named as EULUMDAT or LM-63 files.
const isPhotometry = (name) => /\.(ldt|ies)$/i.test(name);

// One conversion as the page wants it, in the LM-63 edition `lm63`, with the
// buffers to hand over.
function converted(candorix, bytes, path, transfer, lm63) {
  const result = candorix.convert(bytes, path, { lm63 });
  if (!result.ok) return { path, result };
  // Each output as a Blob made here: the page links to it without copying its bytes.
  const outputs = result.outputs.map(({ path: name, bytes: data }) =>
    ({ path: name, size: data.length, blob: new Blob([data], { type: "application/octet-stream" }) }));
  const { record } = result;
  // The record's arrays are views over one buffer: it is handed over once.
  transfer.push(record.intensities.buffer);
  return { path, result: { ...result, outputs }, lm63, maximum: maximum(record),
    warnings: warnings(record, bytes) };
}

// A refusal the converter did not give: the file or the archive could not be read.
const unread = (path, reason) => ({ path, result: { ok: false, reason, line: 0, outputs: [] }, unread: true });

async function job({ file, path, gldf, lm63 = 1995 }, transfer) {
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    return [unread(path, `the browser could not read the file (${error.name}: ${error.message})`)];
  }
  const candorix = await converter;
  if (!gldf) return [converted(candorix, bytes, path, transfer, lm63)];
  let members;
  try {
    members = unzipSync(bytes, { filter: (member) => isPhotometry(member.name) });
  } catch (error) {
    return [unread(path, `not a readable GLDF (zip) archive: ${error.message}`)];
  }
  const decoded = memberNames(bytes);
  bytes = null;
  // In the command line's order: by the decoded names' UTF-8 bytes, which
  // is their code points' order.
  const names = Object.keys(members).map((key) => ({ key, name: decoded.get(key) ?? key }))
    .sort((a, b) => byCodePoints(a.name, b.name));
  if (names.length === 0) return [unread(path, "the GLDF archive holds no EULUMDAT (.ldt) or LM-63 (.ies) file")];
  const items = names.map(({ key, name }) => {
    const item = converted(candorix, members[key], `${path}/${name}`, transfer, lm63);
    delete members[key];
    return { ...item, archive: path };
  });
  // The outputs named as the command line names them, beside the archive:
  // each member's path by the page's safe names (held to the core's by the
  // table both test), its outputs' by the core's own naming. Their bytes
  // still quote the member's path inside the archive.
  const memberPaths = containerMemberPaths(path, names.map(({ name }) => name));
  const outputPaths = candorix.containerOutputPaths(items.map(({ result }, i) => ({ path: memberPaths[i],
    sourceFormat: result.sourceFormat ?? "EULUMDAT", outputCount: result.outputs.length })), { lm63 });
  items.forEach((item, i) => {
    item.result.outputs.forEach((output, j) => { output.path = outputPaths[i][j]; });
  });
  return items;
}

function byCodePoints(a, b) {
  const x = [...a];
  const y = [...b];
  for (let i = 0; i < x.length && i < y.length; ++i) {
    if (x[i] !== y[i]) return x[i].codePointAt(0) - y[i].codePointAt(0);
  }
  return x.length - y.length;
}

self.onmessage = async ({ data }) => {
  const transfer = [];
  let items;
  try {
    items = await job(data, transfer);
  } catch (error) {
    items = [unread(data.path, `the conversion failed (${error.message})`)];
  }
  const candorix = await converter.catch(() => null);
  self.postMessage({ id: data.id, items, memoryBytes: candorix?.memoryBytes ?? 0 }, transfer);
};
