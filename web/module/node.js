// The node entry: candorix_wasm.wasm is read from disk beside this file.
import { readFile } from "node:fs/promises";
import { candorixFactory } from "./core.js";

export { full } from "./core.js";

export const createCandorix = candorixFactory(
  () => readFile(new URL("./candorix_wasm.wasm", import.meta.url)));
export default createCandorix;
