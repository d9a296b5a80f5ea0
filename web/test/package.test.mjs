// The packed npm package as a user gets it: its files, installed from the
// tarball into a fresh project, imported by its name in node, and its
// TypeScript declarations checked against the documented use.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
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
    assert.deepEqual(listing.stdout.trim().split("\n").sort(), ["package/LICENSE", "package/README.md", "package/candorix.d.ts",
      "package/candorix.js", "package/candorix_wasm.js", "package/candorix_wasm.wasm", "package/package.json"]);
  });

  test("installed from the tarball and imported by name, converts as the command line", () => {
    writeFileSync(path.join(project, "package.json"), JSON.stringify({ name: "user", private: true, type: "module" }));
    const install = run(npm, ["install", "--offline", "--no-audit", "--no-fund", "--ignore-scripts", tarball]);
    assert.equal(install.status, 0, install.stderr);
    writeFileSync(path.join(project, "use.mjs"), `
      import createCandorix from "candorix";
      import { readFileSync } from "node:fs";
      const candorix = await createCandorix();
      const result = candorix.convert(new Uint8Array(readFileSync(process.argv[2])), "lamp.ldt");
      console.log(JSON.stringify(result.outputs.map((o) => [o.path, Buffer.from(o.bytes).toString("base64")])));
    `);
    const use = run(process.execPath, ["use.mjs", path.join(examplesDir, "linea1200.ldt")]);
    assert.equal(use.status, 0, use.stderr);
    const native = runNative(readFileSync(path.join(examplesDir, "linea1200.ldt")), "lamp.ldt");
    const outputs = JSON.parse(use.stdout);
    assert.deepEqual(outputs.map(([name]) => name), ["lamp.ies"]);
    assert.equal(firstDifference(new Uint8Array(Buffer.from(outputs[0][1], "base64")), native.outputs[0].bytes), null);
  });

  // Needs the installed package of the test before.
  test("its declarations accept the documented use and reject a wrong one", () => {
    const check = (name, source) => {
      writeFileSync(path.join(project, name), source);
      return run(process.execPath, [tsc, "--noEmit", "--strict", "--target", "es2022", "--module", "nodenext",
        "--moduleResolution", "nodenext", name]);
    };
    const documented = check("use.mts", `
      import createCandorix, { type CandorixResult } from "candorix";
      const candorix = await createCandorix();
      const result: CandorixResult = candorix.convert(new Uint8Array(4), "lamp.ldt");
      const ok: boolean = result.ok;
      const line: number = result.line;
      const reason: string = result.reason;
      const outputs: { path: string; bytes: Uint8Array }[] = result.outputs;
      const name: string = result.luminaireName;
      const symmetry: number = result.symmetry;
      await createCandorix({ wasm: new Uint8Array(8) });
      export { ok, line, reason, outputs, name, symmetry };
    `);
    assert.equal(documented.status, 0, documented.stdout + documented.stderr);
    const wrong = check("wrong.mts", `
      import createCandorix from "candorix";
      const candorix = await createCandorix();
      candorix.convert("not bytes", "lamp.ldt");
    `);
    assert.notEqual(wrong.status, 0, "a string accepted as the bytes");
    assert.match(wrong.stdout, /not assignable to parameter of type 'Uint8Array/);
  });
});
