// The WebAssembly file as a bundler's asset import gives it: its URL, as
// esbuild's `file` loader (and Vite's `?url`) hands it over, to pass on as
// createCandorix({ wasm: fetch(url) }).
declare const url: string;
export default url;
