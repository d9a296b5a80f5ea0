// The browser entry: candorix_wasm.wasm is fetched from beside this file, a
// URL that bundlers which follow `new URL(..., import.meta.url)` rewrite to
// the asset they emit.
import { candorixFactory } from "./core.js";

export { full } from "./core.js";

export const createCandorix = candorixFactory(
  () => fetch(new URL("./candorix_wasm.wasm", import.meta.url)));
export default createCandorix;
