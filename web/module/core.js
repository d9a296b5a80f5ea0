// Candorix in JavaScript: EULUMDAT bytes in, one LM-63-1995 file per lamp set
// out, converted by the command line's own core compiled to WebAssembly, with
// the record that was read. Shared by the browser and the node entries, which
// differ only in how they find candorix_wasm.wasm.
import createCandorixWasm from "./candorix_wasm.js";

const encoder = new TextEncoder();
const utf8 = new TextDecoder("utf-8");

// The largest input taken: the module's memory is at most 2 GiB.
const kMaxInput = 2 ** 31;
const kNoMemory = "not enough memory for the conversion";
const kOutOfMemory = 10;  // candorix_error's number for it
const kDefaultPath = "lamp.ldt";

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

// One instance of the module and the functions that use it.
function converter(wasm) {
  const sizeSlot = wasm._malloc(8);
  if (sizeSlot === 0) throw new Error("candorix: no memory for the module");
  const size = () => wasm.HEAPU32[sizeSlot >>> 2];

  // The pointer returned by `get(conversion, index, sizeSlot)` and its bytes, copied out.
  function sized(get, conversion, index) {
    const pointer = get(conversion, index, sizeSlot);
    return pointer === 0 ? new Uint8Array(0) : wasm.HEAPU8.slice(pointer, pointer + size());
  }
  // The text at the pointer `get` returns: short ASCII (most fields) read
  // directly, anything else through the UTF-8 decoder.
  function text(get, conversion, index) {
    const pointer = get(conversion, index, sizeSlot);
    const length = size();
    if (pointer === 0 || length === 0) return "";
    const heap = wasm.HEAPU8;
    if (length <= 256) {
      let ascii = true;
      for (let i = pointer; i < pointer + length; ++i) if (heap[i] >= 0x80) { ascii = false; break; }
      if (ascii) return String.fromCharCode.apply(null, heap.subarray(pointer, pointer + length));
    }
    return utf8.decode(heap.slice(pointer, pointer + length));
  }
  // `count` floats at `pointer`, copied out.
  // (The core's float arrays are aligned to 4 bytes.)
  const floats = (pointer, count) => (pointer === 0 || count === 0 ? new Float32Array(0)
    : wasm.HEAPF32.slice(pointer >>> 2, (pointer >>> 2) + count));
  function floatArray(get, conversion) {
    const pointer = get(conversion, sizeSlot);
    return floats(pointer, size());
  }

  // The record, as one object literal (so every record has one shape). The
  // field numbers are the C interface's.
  function record(conversion) {
    const textAt = (field) => text(wasm._candorix_text_utf8, conversion, field);
    const integer = (field) => wasm._candorix_integer(conversion, field);
    const real = (field) => wasm._candorix_real(conversion, field);
    const lampSets = [];
    for (let i = 0, count = integer(13); i < count; ++i) {
      lampSets.push({
        count: wasm._candorix_lamp_count(conversion, i),
        type: text(wasm._candorix_lamp_type_utf8, conversion, i),
        totalFlux: wasm._candorix_lamp_real(conversion, i, 0),
        colourAppearance: wasm._candorix_lamp_real(conversion, i, 1),
        colourRendering: wasm._candorix_lamp_real(conversion, i, 2),
        wattage: wasm._candorix_lamp_real(conversion, i, 3),
      });
    }
    return {
      companyId: textAt(0),
      reportNumber: textAt(1),
      luminaireName: textAt(2),
      luminaireNumber: textAt(3),
      fileName: textAt(4),
      dateUser: textAt(5),
      typeIndicator: integer(0),
      symmetry: integer(1),
      cPlaneCount: integer(2),
      gammaCount: integer(3),
      luminaireLength: integer(4),
      luminaireWidth: integer(5),
      luminaireHeight: integer(6),
      areaLength: integer(7),
      areaWidth: integer(8),
      areaHeightC0: integer(9),
      areaHeightC90: integer(10),
      areaHeightC180: integer(11),
      areaHeightC270: integer(12),
      lampSetCount: integer(13),
      storedPlaneCount: integer(14),
      cPlaneStep: real(0),
      gammaStep: real(1),
      downwardFluxFraction: real(2),
      lightOutputRatio: real(3),
      intensityFactor: real(4),
      tilt: real(5),
      directRatios: floats(wasm._candorix_direct_ratios(conversion), 10),
      cAngles: floatArray(wasm._candorix_c_angles, conversion),
      gammaAngles: floatArray(wasm._candorix_gamma_angles, conversion),
      intensities: floatArray(wasm._candorix_intensities, conversion),
      lampSets,
    };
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
    if (!withRecord) {
      return { ok: true, outputs, luminaireName: text(wasm._candorix_text_utf8, conversion, 2),
        symmetry: wasm._candorix_integer(conversion, 1) };
    }
    const read = record(conversion);
    return { ok: true, outputs, record: read, luminaireName: read.luminaireName, symmetry: read.symmetry };
  }

  return {
    convert(input, path = kDefaultPath, options = {}) {
      const bytes = asBytes(input);
      const pathBytes = encoder.encode(String(path));
      const total = bytes.length + pathBytes.length;
      if (total >= kMaxInput) return refusal(kNoMemory);
      const buffer = wasm._malloc(Math.max(total, 1));
      if (buffer === 0) return refusal(kNoMemory);
      let conversion;
      try {
        wasm.HEAPU8.set(bytes, buffer);
        wasm.HEAPU8.set(pathBytes, buffer + bytes.length);
        conversion = wasm._candorix_convert(buffer, bytes.length, buffer + bytes.length, pathBytes.length);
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
    // The module's memory in bytes (it grows with the largest file converted, and never shrinks).
    get memoryBytes() {
      return wasm.HEAPU8.length;
    },
  };
}

// Text the core hands out with a NUL at its end.
function cString(heap, pointer) {
  const end = heap.indexOf(0, pointer);
  return heap.subarray(pointer, end < 0 ? heap.length : end);
}

// Something that may stand for the module's bytes: a Response (or a promise
// of one, as fetch gives) is read, anything else is taken as bytes.
async function compile(source) {
  const given = await source;
  if (given instanceof WebAssembly.Module) return given;
  if (given && typeof given.arrayBuffer === "function" && !ArrayBuffer.isView(given)) {
    if (given.ok === false) throw new Error(`candorix: could not load ${given.url} (${given.status})`);
    return WebAssembly.compile(await given.arrayBuffer());
  }
  return WebAssembly.compile(given);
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
