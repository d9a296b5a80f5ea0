// The packed npm package as a user gets it: its files, installed from the
// tarball into a fresh project, imported by its name in node, and its
// TypeScript declarations checked against the documented use.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { examplesDir, firstDifference, runNative, temporaryDirectory } from "./support.mjs";

const tarball = process.env.CANDORIX_TARBALL;
const npm = process.env.CANDORIX_NPM_COMMAND ?? "npm";
const tsc = fileURLToPath(new URL("../node_modules/typescript/bin/tsc", import.meta.url));
const project = temporaryDirectory("candorix-package-");
after(() => rmSync(project, { recursive: true, force: true }));

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { cwd: project, timeout: 120_000, encoding: "utf8", ...options });
  if (result.error) throw result.error;
  return result;
}

describe("the npm package", () => {
  test("holds the module, its glue and WebAssembly, the declarations, the README, the licence and package.json", () => {
    const listing = run("tar", ["tzf", tarball]);
    assert.equal(listing.status, 0, listing.stderr);
    assert.deepEqual(listing.stdout.trim().split("\n").sort(), ["package/LICENSE", "package/README.md",
      "package/browser.js", "package/candorix.d.ts", "package/candorix_wasm.js", "package/candorix_wasm.wasm", "package/candorix_wasm.wasm.d.ts",
      "package/core.js", "package/node.js", "package/package.json"]);
  });

  test("installed from the tarball and imported by name, converts as the command line", () => {
    writeFileSync(path.join(project, "package.json"), JSON.stringify({ name: "user", private: true, type: "module" }));
    const install = run(npm, ["install", "--offline", "--no-audit", "--no-fund", "--ignore-scripts", tarball]);
    assert.equal(install.status, 0, install.stderr);
    writeFileSync(path.join(project, "use.mjs"), `
      import createCandorix from "candorix";
      import { readFileSync } from "node:fs";
      const candorix = await createCandorix();
      const result = candorix.convert(readFileSync(process.argv[2]));  // a Buffer, no name
      const { default: manifest } = await import("candorix/package.json", { with: { type: "json" } });
      console.log(JSON.stringify([manifest.name, ...result.outputs.map((o) => [o.path, Buffer.from(o.bytes).toString("base64")])]));
    `);
    const use = run(process.execPath, ["use.mjs", path.join(examplesDir, "linea1200.ldt")]);
    assert.equal(use.status, 0, use.stderr);
    const native = runNative(readFileSync(path.join(examplesDir, "linea1200.ldt")), "lamp.ldt");
    const [name, ...outputs] = JSON.parse(use.stdout);
    assert.equal(name, "candorix");
    assert.deepEqual(outputs.map(([path]) => path), ["lamp.ies"]);
    assert.equal(firstDifference(new Uint8Array(Buffer.from(outputs[0][1], "base64")), native.outputs[0].bytes), null);
  });

  // Needs the installed package of the test before. The declarations stand
  // alone: a node-only project (no DOM library) and a browser one (no node
  // types) both check the documented use, and a wrong use fails.
  const projects = {
    node: { lib: ["es2022"], types: ["node"], typeRoots: [fileURLToPath(new URL("../node_modules/@types", import.meta.url))] },
    dom: { lib: ["es2022", "dom"], types: [] },
    // A browser project as bundlers' users set it up.
    bundler: { lib: ["es2022", "dom"], types: [], module: "esnext", moduleResolution: "bundler" },
  };
  const uses = {
    node: `import { readFileSync } from "node:fs";
      const bytes = readFileSync("lamp.ldt");`,
    dom: `declare const file: File;
      const bytes = await file.arrayBuffer();`,
  };
  uses.bundler = uses.dom;
  function check(kind, name, source) {
    const dir = path.join(project, kind);
    mkdirSync(dir, { recursive: true });
    writeFileSync(path.join(dir, "tsconfig.json"), JSON.stringify({
      compilerOptions: { strict: true, noEmit: true, target: "es2022", module: "nodenext",
        moduleResolution: "nodenext", skipLibCheck: false, ...projects[kind] },
      files: [name],
    }));
    writeFileSync(path.join(dir, name), source);
    return run(process.execPath, [tsc, "-p", dir]);
  }
  for (const kind of Object.keys(projects)) {
    test(`its declarations accept the documented use and reject a wrong one (${kind} project)`, () => {
      const documented = check(kind, "use.mts", `
        import createCandorix, { type CandorixResult, type CandorixRecord } from "candorix";
        import wasmUrl from "candorix/candorix_wasm.wasm";
        ${uses[kind]}
        const url: string = wasmUrl;
        await createCandorix({ wasm: url.length > 0 ? new Uint8Array(8) : undefined });
        const candorix = await createCandorix();
        const result: CandorixResult = candorix.convert(bytes, "lamp.ldt");
        candorix.convert(new Uint8Array(4));
        if (result.ok) {
          const outputs: { path: string; bytes: Uint8Array }[] = result.outputs;
          const record: CandorixRecord = result.record;
          const values: Float32Array = record.intensities;
          const lamps: number = record.lampSets[0].count;
          const notes: string[] = result.notes;
          console.log(outputs, values, lamps, notes, result.sourceFormat, result.luminaireName, result.symmetry);
        } else {
          const why: string = result.reason;
          const line: number = result.line;
          console.log(why, line, result.error);
        }
        const fast = candorix.convert(bytes, undefined, { record: false });
        if (fast.ok) console.log(fast.outputs[0].path, fast.luminaireName);
        await createCandorix({ wasm: new Uint8Array(8) });
        export {};
      `);
      assert.equal(documented.status, 0, documented.stdout + documented.stderr);
      const wrong = check(kind, "wrong.mts", `
        import createCandorix from "candorix";
        const candorix = await createCandorix();
        const result = candorix.convert("not bytes", "lamp.ldt");
        console.log(result.reason);
        console.log(result.notes);
        const fast = candorix.convert(new Uint8Array(4), "lamp.ldt", { record: false });
        if (fast.ok) console.log(fast.record);
        import wasmUrl from "candorix/candorix_wasm.wasm";
        const count: number = wasmUrl;
        console.log(count);
        export {};
      `);
      assert.notEqual(wrong.status, 0, "a string accepted as the bytes");
      assert.match(wrong.stdout, /Argument of type 'string' is not assignable/);
      assert.match(wrong.stdout, /Property 'reason' does not exist on type 'CandorixConverted'/);
      assert.match(wrong.stdout, /Property 'notes' does not exist on type 'CandorixRefused'/);
      assert.match(wrong.stdout, /Property 'record' does not exist on type 'CandorixConvertedOutputs'/);
      assert.match(wrong.stdout, /Type 'string' is not assignable to type 'number'/);
    });
  }

  // The package as @arethetypeswrong/cli sees it: every entry, the .wasm one
  // included, resolves to declarations in node (ESM) and in bundlers.
  test("its types resolve for every entry (@arethetypeswrong/cli)", () => {
    const attw = fileURLToPath(new URL("../node_modules/@arethetypeswrong/cli/dist/index.js", import.meta.url));
    const check = run(process.execPath, [attw, "--profile", "esm-only", "--no-definitely-typed", "--format", "json",
      tarball]);
    assert.equal(check.status, 0, check.stdout + check.stderr);
    const { analysis, problems } = JSON.parse(check.stdout);
    const declarations = Object.entries(analysis.entrypoints).map(([entry, { resolutions }]) =>
      [entry, ...["node16-esm", "bundler"].map((kind) => resolutions[kind].resolution?.fileName)]);
    assert.deepEqual(declarations, [
      [".", "/node_modules/candorix/candorix.d.ts", "/node_modules/candorix/candorix.d.ts"],
      ["./candorix_wasm.wasm", "/node_modules/candorix/candorix_wasm.wasm.d.ts",
        "/node_modules/candorix/candorix_wasm.wasm.d.ts"],
      ["./package.json", "/node_modules/candorix/package.json", "/node_modules/candorix/package.json"],
    ]);
    // An ESM-only package: a require() from CommonJS is all it does not serve.
    assert.deepEqual(Object.values(problems).flat().filter((p) => p.resolutionKind !== "node16-cjs"), []);
  });
});
