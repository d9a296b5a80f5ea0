// Candorix in JavaScript: EULUMDAT bytes in, one LM-63-1995 file per lamp set
// out, converted by the command line's own core compiled to WebAssembly.
import createCandorixWasm from "./candorix_wasm.js";

const encoder = new TextEncoder();
const utf8 = new TextDecoder("utf-8");
const strictUtf8 = new TextDecoder("utf-8", { fatal: true });

// Windows-1252's characters for the bytes 0x80 to 0x9F; every other byte is
// its own code point. (Some engines' TextDecoder reads this range as Latin-1.)
const windows1252High = "€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8dŽ\x8f\x90‘’“”•–—˜™š›œ\x9džŸ";

// The largest input taken: the module's memory is at most 2 GiB.
const kMaxInput = 2 ** 31;
const kNoMemory = "not enough memory for the conversion";

let defaultModule;  // the compiled module, shared by every instance

function isNode() {
  return typeof process === "object" && typeof process.versions?.node === "string";
}

// The WebAssembly file beside this module: read from disk in node, fetched
// elsewhere.
async function compileDefault() {
  const url = new URL("./candorix_wasm.wasm", import.meta.url);
  if (isNode() && url.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return WebAssembly.compile(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`candorix: could not load ${url} (${response.status})`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// Text the core hands out with a NUL at its end.
function cString(heap, pointer) {
  const end = heap.indexOf(0, pointer);
  return heap.subarray(pointer, end < 0 ? heap.length : end);
}

// Names in EULUMDAT files come in UTF-8 or, in older files, Windows-1252.
function decodeName(bytes) {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    let text = "";
    for (const byte of bytes) {
      text += byte >= 0x80 && byte < 0xa0 ? windows1252High[byte - 0x80] : String.fromCharCode(byte);
    }
    return text;
  }
}

function refusal(reason, line = 0) {
  return { ok: false, reason, line, outputs: [], luminaireName: "", symmetry: -1 };
}

// One instance of the module and the functions that use it.
function converter(wasm) {
  const sizeSlot = wasm._malloc(4);
  if (sizeSlot === 0) throw new Error("candorix: no memory for the module");

  // The pointer returned by `get(conversion, index, sizeSlot)` and its bytes, copied out.
  function sized(get, conversion, index) {
    const pointer = get(conversion, index, sizeSlot);
    const size = wasm.HEAPU32[sizeSlot >>> 2];
    return wasm.HEAPU8.slice(pointer, pointer + size);
  }

  function results(conversion) {
    if (!wasm._candorix_ok(conversion)) {
      const reason = utf8.decode(cString(wasm.HEAPU8, wasm._candorix_reason(conversion)));
      return refusal(reason, Number(wasm._candorix_line(conversion)));
    }
    const outputs = [];
    const count = wasm._candorix_output_count(conversion);
    for (let i = 0; i < count; ++i) {
      const path = utf8.decode(sized(wasm._candorix_output_path, conversion, i));
      outputs.push({ path, bytes: sized(wasm._candorix_output_bytes, conversion, i) });
    }
    return {
      ok: true,
      reason: "",
      line: 0,
      outputs,
      luminaireName: decodeName(cString(wasm.HEAPU8, wasm._candorix_luminaire_name(conversion))),
      symmetry: wasm._candorix_symmetry(conversion),
    };
  }

  return {
    convert(bytes, path) {
      if (!(bytes instanceof Uint8Array)) {
        throw new TypeError("candorix.convert: the bytes must be a Uint8Array");
      }
      const pathBytes = encoder.encode(String(path));
      const size = bytes.length + pathBytes.length;
      if (size >= kMaxInput) return refusal(kNoMemory);
      const input = wasm._malloc(Math.max(size, 1));
      if (input === 0) return refusal(kNoMemory);
      let conversion;
      try {
        wasm.HEAPU8.set(bytes, input);
        wasm.HEAPU8.set(pathBytes, input + bytes.length);
        conversion = wasm._candorix_convert(input, bytes.length, input + bytes.length,
                                            pathBytes.length);
      } finally {
        wasm._free(input);
      }
      if (conversion === 0) return refusal(kNoMemory);
      try {
        return results(conversion);
      } finally {
        wasm._candorix_free(conversion);
      }
    },
  };
}

// A new converter. `options.wasm` may give the module's bytes or a compiled
// WebAssembly.Module (for pages that inline it); otherwise the file
// candorix_wasm.wasm beside this one is loaded once and shared.
export async function createCandorix(options = {}) {
  let compiled;
  if (options.wasm instanceof WebAssembly.Module) {
    compiled = options.wasm;
  } else if (options.wasm !== undefined) {
    compiled = await WebAssembly.compile(options.wasm);
  } else {
    defaultModule ??= compileDefault();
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
}

export default createCandorix;
