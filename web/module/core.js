// Candorix in JavaScript: EULUMDAT bytes in, one LM-63 file per lamp set out
// (LM-63-1995, or 2002 or 2019 with { lm63 }), converted by the command line's
// own core compiled to WebAssembly, with the record that was read. Shared by the browser and the node entries, which
// differ only in how they find candorix_wasm.wasm.
import createCandorixWasm from "./candorix_wasm.js";

const encoder = new TextEncoder();
// A byte-order mark inside a text is kept: it is part of what the file says.
const utf8 = new TextDecoder("utf-8", { ignoreBOM: true });

// The largest input taken: the module's memory is at most 2 GiB.
const kMaxInput = 2 ** 31;
const kNoMemory = "not enough memory for the conversion";
const kOutOfMemory = 10;  // candorix_error's number for it
const kDefaultPath = "lamp.ldt";
const kEditions = [1995, 2002, 2019];
// candorix_output_options in the module's memory (wasm32): its size, then
// lm63 (an int32) at 4 and file_generation_type (a double) at 8.
const kOptionsBytes = 16;

function refusal(reason, line = 0, error = kOutOfMemory) {
  return { ok: false, reason, line, error, outputs: [] };
}

// The bytes as one Uint8Array view, without a copy: a Uint8Array (or node's
// Buffer) as it is, an ArrayBuffer or any other view over its bytes.
function asBytes(bytes) {
  if (bytes instanceof Uint8Array) return bytes;
  if (bytes instanceof ArrayBuffer ||
      (typeof SharedArrayBuffer === "function" && bytes instanceof SharedArrayBuffer)) {
    return new Uint8Array(bytes);
  }
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  throw new TypeError("candorix.convert: the bytes must be a Uint8Array, an ArrayBuffer or a Buffer");
}

// The record's layout as the module gives it (candorix_web_fields, from the
// core's list of the record's values): the header's values, each lamp
// set's and the arrays, each { kind, name } in the order of the block
// candorix_web_record packs. A lamp set's values drop the record's "lamp"
// prefix (lampCount is count, lampType type), and a REAL_TEXT value is a
// number and its line's text (`${name}Text`).
function layoutOf(fields) {
  const layout = { header: [], lampSet: [], arrays: [] };
  for (const entry of fields.split(";")) {
    if (entry === "") continue;
    const [kind, name] = entry.split(" ");
    if (kind.startsWith("LAMP_")) {
      layout.lampSet.push({ kind: kind.slice(5), name: name.replace(/^lamp([A-Z])/, (_, c) => c.toLowerCase()) });
    } else if (kind.endsWith("ARRAY")) {
      layout.arrays.push({ kind, name });
    } else {
      layout.header.push({ kind, name });
    }
  }
  const count = (entries, test) => entries.filter(test).length;
  const isText = ({ kind }) => kind === "TEXT" || kind === "REAL_TEXT";
  const isNumber = ({ kind }) => kind !== "TEXT";
  layout.headerNumbers = count(layout.header, isNumber);
  layout.headerTexts = count(layout.header, isText);
  layout.lampNumbers = count(layout.lampSet, isNumber);
  layout.lampTexts = count(layout.lampSet, isText);
  layout.lampSets = layout.headerNumbers + 2 * layout.arrays.length;
  layout.textSizes = layout.lampSets + 1;
  layout.lampSetFigures = layout.textSizes + layout.headerTexts;
  layout.figuresPerLampSet = layout.lampNumbers + layout.lampTexts;
  return layout;
}

// One instance of the module and the functions that use it.
function converter(wasm) {
  const sizeSlot = wasm._malloc(8);
  if (sizeSlot === 0) throw new Error("candorix: no memory for the module");
  const size = () => wasm.HEAPU32[sizeSlot >>> 2];
  const layout = layoutOf(utf8.decode(cString(wasm.HEAPU8, wasm._candorix_web_fields())));

  // The pointer returned by `get(conversion, index, sizeSlot)` and its bytes, copied out.
  function sized(get, conversion, index) {
    const pointer = get(conversion, index, sizeSlot);
    return pointer === 0 ? new Uint8Array(0) : wasm.HEAPU8.slice(pointer, pointer + size());
  }
  // The text at the pointer `get` returns, decoded from UTF-8 where it lies
  // (the module's memory is never shared, so the decoder takes a view of it).
  function text(get, conversion, index) {
    const pointer = get(conversion, index, sizeSlot);
    const length = size();
    return pointer === 0 || length === 0 ? "" : utf8.decode(wasm.HEAPU8.subarray(pointer, pointer + length));
  }

  // The record, from the block candorix_web_record packs: its values by the
  // module's layout, set in the same order for every record so that every
  // record has one shape. Its arrays are views over one buffer, copied out
  // at once. null when the module has no memory for the block.
  function record(conversion) {
    const block = wasm._candorix_web_record(conversion);
    if (block === 0) return null;
    try {
      const figures = wasm.HEAPF64;
      const at = block >>> 3;
      const figure = (index) => figures[at + index];
      const lampSetCount = figure(layout.lampSets);
      const lampSetAt = (i) => layout.lampSetFigures + layout.figuresPerLampSet * i;
      const sizes = [];
      for (let i = 0; i < layout.headerTexts; ++i) sizes.push(figure(layout.textSizes + i));
      for (let i = 0; i < lampSetCount; ++i) {
        for (let t = 0; t < layout.lampTexts; ++t) sizes.push(figure(lampSetAt(i) + layout.lampNumbers + t));
      }
      const texts = textsAt(block + 8 * lampSetAt(lampSetCount), sizes);
      const pairs = [];
      for (let i = 0; i < 2 * layout.arrays.length; ++i) pairs.push(figure(layout.headerNumbers + i));
      const arrays = arraysOf(pairs);
      let text = 0;
      const lampSets = [];
      for (let i = 0; i < lampSetCount; ++i) {
        let number = lampSetAt(i);
        const lampSet = {};
        for (const { kind, name } of layout.lampSet) {
          if (kind !== "TEXT") lampSet[name] = figure(number++);
          if (kind === "TEXT") lampSet[name] = texts[layout.headerTexts + text++];
          else if (kind === "REAL_TEXT") lampSet[`${name}Text`] = texts[layout.headerTexts + text++];
        }
        lampSets.push(lampSet);
      }
      const read = {};
      let number = 0;
      text = 0;
      for (const { kind, name } of layout.header) {
        read[name] = kind === "TEXT" ? texts[text++] : figure(number++);
      }
      layout.arrays.forEach(({ name }, i) => { read[name] = arrays[i]; });
      read.lampSets = lampSets;
      return read;
    } finally {
      wasm._free(block);
    }
  }

  // The texts whose UTF-8 bytes lie one after another from `pointer`, of
  // the given sizes, decoded at once. When the text has as many UTF-16 units
  // as bytes, every byte was one character (ASCII, the common case) and the
  // texts are cut from it by their sizes; otherwise each is decoded alone.
  function textsAt(pointer, sizes) {
    const heap = wasm.HEAPU8;
    let total = 0;
    for (const size of sizes) total += size;
    const all = total === 0 ? "" : utf8.decode(heap.subarray(pointer, pointer + total));
    const oneByteEach = all.length === total;
    const texts = [];
    let start = 0;
    for (const size of sizes) {
      texts.push(size === 0 ? "" : oneByteEach ? all.substring(start, start + size)
        : utf8.decode(heap.subarray(pointer + start, pointer + start + size)));
      start += size;
    }
    return texts;
  }

  // The layout's arrays given as pointer and count pairs, copied into one
  // buffer (one allocation instead of one per array) and handed out as
  // views of it: Float32Array for ARRAY, Int32Array for INT32_ARRAY. (The
  // core's arrays are aligned to 4 bytes.)
  function arraysOf(pairs) {
    let total = 0;
    for (let i = 1; i < pairs.length; i += 2) if (pairs[i - 1] !== 0) total += pairs[i];
    const buffer = new ArrayBuffer(4 * total);
    const arrays = [];
    let start = 0;
    for (let i = 0; i < pairs.length; i += 2) {
      const integers = layout.arrays[i / 2].kind === "INT32_ARRAY";
      const View = integers ? Int32Array : Float32Array;
      const all = new View(buffer);
      const heap = integers ? wasm.HEAP32 : wasm.HEAPF32;
      const pointer = pairs[i] >>> 2;
      const count = pairs[i] === 0 ? 0 : pairs[i + 1];
      if (count <= 64) {
        for (let j = 0; j < count; ++j) all[start + j] = heap[pointer + j];
      } else {
        all.set(heap.subarray(pointer, pointer + count), start);
      }
      arrays.push(all.subarray(start, start + count));
      start += count;
    }
    return arrays;
  }

  // The result; the record only when `withRecord`.
  function results(conversion, withRecord) {
    if (!wasm._candorix_ok(conversion)) {
      return refusal(utf8.decode(cString(wasm.HEAPU8, wasm._candorix_reason(conversion))),
        Number(wasm._candorix_line(conversion)), wasm._candorix_error(conversion));
    }
    const outputs = [];
    const count = wasm._candorix_output_count(conversion);
    for (let i = 0; i < count; ++i) {
      // Each output's bytes are valid only until the next one is asked for.
      const path = text(wasm._candorix_output_path, conversion, i);
      outputs.push({ path, bytes: sized(wasm._candorix_output_bytes, conversion, i) });
    }
    // An LM-63 input gives its one EULUMDAT file, and the notes of what that
    // file does not hold as the input has it.
    const sourceFormat = wasm._candorix_input_is_lm63(conversion) ? "LM-63" : "EULUMDAT";
    const notes = [];
    const noteCount = wasm._candorix_note_count(conversion);
    for (let i = 0; i < noteCount; ++i) notes.push(text(wasm._candorix_note, conversion, i));
    if (!withRecord) {
      return { ok: true, outputs, sourceFormat, notes, luminaireName: text(wasm._candorix_text_utf8, conversion, 2),
        symmetry: wasm._candorix_integer(conversion, 1) };
    }
    const read = record(conversion);
    if (read === null) return refusal(kNoMemory);
    return { ok: true, outputs, sourceFormat, notes, record: read, luminaireName: read.luminaireName,
      symmetry: read.symmetry };
  }

  return {
    convert(input, path = kDefaultPath, options = {}) {
      const bytes = asBytes(input);
      const name = String(path);
      const lm63 = options?.lm63 ?? 1995;
      if (!kEditions.includes(lm63)) {
        throw new RangeError(`candorix.convert: lm63 is 1995, 2002 or 2019, not ${String(lm63)}`);
      }
      // The options, the bytes and the path go into one block of the
      // module's memory, the path encoded straight into it: at most three
      // bytes for each UTF-16 unit.
      const total = kOptionsBytes + bytes.length + 3 * name.length;
      if (total >= kMaxInput) return refusal(kNoMemory);
      const buffer = wasm._malloc(total);
      if (buffer === 0) return refusal(kNoMemory);
      let conversion;
      try {
        wasm.HEAPU32[buffer >>> 2] = kOptionsBytes;
        wasm.HEAP32[(buffer + 4) >>> 2] = lm63;
        wasm.HEAPF64[(buffer + 8) >>> 3] = 0;
        const bytesStart = buffer + kOptionsBytes;
        wasm.HEAPU8.set(bytes, bytesStart);
        const pathStart = bytesStart + bytes.length;
        const { written } = encoder.encodeInto(name, wasm.HEAPU8.subarray(pathStart, buffer + total));
        conversion = wasm._candorix_convert_any(bytesStart, bytes.length, pathStart, written, buffer);
      } finally {
        wasm._free(buffer);
      }
      if (conversion === 0) return refusal(kNoMemory);
      try {
        return results(conversion, options?.record !== false);
      } finally {
        wasm._candorix_free(conversion);
      }
    },
    // The paths the command line writes a container's outputs to, from the
    // core's naming: `members` in the container's order (by name), each
    // { path, sourceFormat, outputCount } (the path it is converted as,
    // beside the container; no outputs for one that was refused), gives
    // each member's outputs' paths, numbered where one would take a name an
    // earlier output took, ignoring case.
    containerOutputPaths(members, options = {}) {
      const lm63 = options?.lm63 ?? 1995;
      if (!kEditions.includes(lm63)) {
        throw new RangeError(`candorix.containerOutputPaths: lm63 is 1995, 2002 or 2019, not ${String(lm63)}`);
      }
      const counts = members.map(({ sourceFormat, outputCount }) =>
        (sourceFormat === "LM-63" ? Math.min(outputCount, 1) : outputCount));
      const fields = [String(lm63)];
      members.forEach(({ path, sourceFormat }, i) => {
        // A NUL ends each field: a path holding one could name no file.
        if (String(path).includes("\0")) throw new RangeError("candorix.containerOutputPaths: a NUL in a path");
        fields.push(String(path), sourceFormat === "LM-63" ? "L" : "E", String(counts[i]));
      });
      const request = encoder.encode(fields.map((field) => `${field}\0`).join(""));
      const buffer = wasm._malloc(request.length);
      if (buffer === 0) throw new RangeError(`candorix.containerOutputPaths: ${kNoMemory}`);
      let block;
      try {
        wasm.HEAPU8.set(request, buffer);
        block = wasm._candorix_web_container_names(buffer, request.length, sizeSlot);
      } finally {
        wasm._free(buffer);
      }
      if (block === 0) throw new RangeError(`candorix.containerOutputPaths: ${kNoMemory}`);
      let names;
      try {
        names = utf8.decode(wasm.HEAPU8.subarray(block, block + size())).split("\0");
      } finally {
        wasm._free(block);
      }
      let at = 0;
      return counts.map((count) => names.slice(at, (at += count)));
    },
    // The module's memory in bytes (it grows with the largest file converted, and never shrinks).
    get memoryBytes() {
      return wasm.HEAPU8.length;
    },
  };
}

// The intensities of `record` over the full circle: { cAngles, intensities },
// the file's C-angles (0 <= C < 360) and for each its gammaCount values one
// row after another, each the stored row the core gives that plane
// (record.planeRows), so that every symmetry gives the planes the LM-63
// output describes. New arrays; works on a record that crossed to another
// thread too.
export function full(record) {
  const { gammaCount: n, planeRows, intensities } = record;
  const out = new Float32Array(planeRows.length * n);
  planeRows.forEach((row, plane) => out.set(intensities.subarray(row * n, (row + 1) * n), plane * n));
  return { cAngles: Float32Array.from(record.cAngles), intensities: out };
}

// Text the core hands out with a NUL at its end.
function cString(heap, pointer) {
  const end = heap.indexOf(0, pointer);
  return heap.subarray(pointer, end < 0 ? heap.length : end);
}

// Bytes that are not WebAssembly are refused with what usually causes it:
// a server that answered with a page (a dev server's fallback to its
// index.html, when the file is not where the URL points) instead of the file.
function checkedWasm(bytes, from) {
  const view = ArrayBuffer.isView(bytes) ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    : bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : null;
  if (view === null || (view[0] === 0x00 && view[1] === 0x61 && view[2] === 0x73 && view[3] === 0x6d)) return bytes;
  const start = [...view.subarray(0, 4)].map((b) => b.toString(16).padStart(2, "0")).join(" ");
  const page = view[0] === 0x3c ? " (it begins with \"<\", as a web page does)" : "";
  throw new Error(`candorix: ${from} is not WebAssembly: it begins with ${start || "nothing"}${page}, ` +
    `not 00 61 73 6d. A server answered with something other than candorix_wasm.wasm${kWasmHint}`);
}
// What to do when the file beside the entry is not served: a dev server that
// pre-bundled the package serves it from a folder without the .wasm.
const kWasmHint = ': with Vite\'s dev server, leave the package out of its pre-bundling in vite.config.js: ' +
  'optimizeDeps: { exclude: ["candorix"] }';

// Something that may stand for the module's bytes: a Response (or a promise
// of one, as fetch gives) is read, anything else is taken as bytes.
async function compile(source) {
  const given = await source;
  if (given instanceof WebAssembly.Module) return given;
  if (given && typeof given.arrayBuffer === "function" && !ArrayBuffer.isView(given)) {
    if (given.ok === false) throw new Error(`candorix: could not load ${given.url} (${given.status})${kWasmHint}`);
    return WebAssembly.compile(checkedWasm(await given.arrayBuffer(), given.url || "the response"));
  }
  return WebAssembly.compile(checkedWasm(given, "the bytes given"));
}

// createCandorix for an entry whose `loadDefault()` gives the bytes (or a
// Response) of candorix_wasm.wasm beside it. That file is compiled once and
// shared by every converter.
export function candorixFactory(loadDefault) {
  let defaultModule;
  return async function createCandorix(options = {}) {
    let compiled;
    if (options.wasm !== undefined) {
      compiled = await compile(options.wasm);
    } else {
      defaultModule ??= compile(loadDefault());
      try {
        compiled = await defaultModule;
      } catch (error) {
        defaultModule = undefined;
        throw error;
      }
    }
    let failed;
    const failure = new Promise((resolve, reject) => { failed = reject; });
    const wasm = await Promise.race([failure, createCandorixWasm({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance), failed);
        return {};
      },
      print() {},
      printErr() {},
    })]);
    return converter(wasm);
  };
}
