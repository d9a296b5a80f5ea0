// Builds candorix.html: the conversion worker's script (the npm package's
// browser entry, its WebAssembly bytes and fflate) bundled by esbuild, then
// the page's script bundled with that worker script as text, and the script
// and the style sheet inlined into the page, so that one file works offline
// and from file://.
//   node build_page.mjs NPM_DIR OUTPUT
import { readFile, writeFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";

const [npmDir, output] = process.argv.slice(2);
if (!npmDir || !output) {
  console.error("usage: node build_page.mjs NPM_DIR OUTPUT");
  process.exit(2);
}
let build;
try {
  ({ build } = await import("esbuild"));
} catch (error) {
  console.error(`build_page.mjs: esbuild is missing (${error.message}): run \`npm ci\` in web/ first`);
  process.exit(1);
}
const pageDir = fileURLToPath(new URL("../page/", import.meta.url));
const packageJson = JSON.parse(await readFile(path.join(npmDir, "package.json"), "utf8"));

const common = {
  bundle: true,
  platform: "browser",
  target: ["es2020"],
  minify: true,
  write: false,
  legalComments: "inline",
  logLevel: "warning",
};
const worker = await build({
  ...common,
  entryPoints: [path.join(pageDir, "worker.js")],
  format: "iife",
  // The worker gets the module's bytes inline and fetches nothing: the URL
  // the glue and the browser entry resolve names against is never loaded.
  define: { "import.meta.url": JSON.stringify("file:///candorix-worker/") },
  alias: { candorix: path.resolve(npmDir, "browser.js") },
  loader: { ".wasm": "binary" },
  plugins: [{
    name: "candorix-wasm-bytes",
    setup(context) {
      context.onResolve({ filter: /^candorix-wasm-bytes$/ },
        () => ({ path: path.resolve(npmDir, "candorix_wasm.wasm") }));
    },
  }],
});
const page = await build({
  ...common,
  entryPoints: [path.join(pageDir, "page.js")],
  format: "esm",
  plugins: [{
    name: "candorix-worker-source",
    setup(context) {
      context.onResolve({ filter: /^candorix-worker-source$/ }, () => ({ path: "worker", namespace: "worker" }));
      context.onLoad({ filter: /.*/, namespace: "worker" },
        () => ({ contents: worker.outputFiles[0].text, loader: "text" }));
    },
  }],
});
// Inline text must not end its element early.
const script = page.outputFiles[0].text.replace(/<\/(script)/gi, "<\\/$1").replace(/<!--/g, "<\\!--");
const style = (await readFile(path.join(pageDir, "page.css"), "utf8")).replace(/<\/(style)/gi, "<\\/$1");

const template = await readFile(path.join(pageDir, "index.html"), "utf8");
const pieces = [
  ['<link rel="stylesheet" href="page.css">', `<style>\n${style}</style>`],
  ['<script type="module" src="page.js"></script>', `<script type="module">\n${script}</script>`],
  ["@VERSION@", packageJson.version],
];
let html = template;
for (const [placeholder, text] of pieces) {
  if (!html.includes(placeholder)) throw new Error(`page template lacks ${placeholder}`);
  html = html.replace(placeholder, () => text);
}
await writeFile(output, html);
