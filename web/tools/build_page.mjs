// Builds candorix.html: the page's script bundled by esbuild with the npm
// package, its WebAssembly bytes and fflate, then the script and the style
// sheet inlined into the page, so that one file works offline and from file://.
//   node build_page.mjs NPM_DIR OUTPUT
import { build } from "esbuild";
import { readFile, writeFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";

const [npmDir, output] = process.argv.slice(2);
if (!npmDir || !output) {
  console.error("usage: node build_page.mjs NPM_DIR OUTPUT");
  process.exit(2);
}
const pageDir = fileURLToPath(new URL("../page/", import.meta.url));
const packageJson = JSON.parse(await readFile(path.join(npmDir, "package.json"), "utf8"));

const bundle = await build({
  entryPoints: [path.join(pageDir, "page.js")],
  bundle: true,
  format: "esm",
  platform: "browser",
  target: ["es2020"],
  minify: true,
  write: false,
  legalComments: "inline",
  alias: { candorix: path.resolve(npmDir, "candorix.js") },
  external: ["node:*"],
  loader: { ".wasm": "binary" },
  logLevel: "warning",
  plugins: [{
    name: "candorix-wasm-bytes",
    setup(context) {
      context.onResolve({ filter: /^candorix-wasm-bytes$/ },
        () => ({ path: path.resolve(npmDir, "candorix_wasm.wasm") }));
    },
  }],
});
// Inline text must not end its element early.
const script = bundle.outputFiles[0].text.replace(/<\/(script)/gi, "<\\/$1").replace(/<!--/g, "<\\!--");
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
