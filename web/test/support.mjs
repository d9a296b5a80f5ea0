// What the web tests share: where the build put things, and the native
// command line run on the same bytes under the same name.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the tests through ctest --preset wasm`);
  return value;
}

export const npmDir = required("CANDORIX_NPM_DIR");
export const nativeProgram = required("CANDORIX_NATIVE");
export const fixtureDir = required("CANDORIX_FIXTURES");
export const examplesDir = required("CANDORIX_EXAMPLES");
export const artifactDir = required("CANDORIX_ARTIFACTS");
export const corpusDir = process.env.CANDORIX_CORPUS;
export const corpusIesDir = process.env.CANDORIX_CORPUS_IES;
export const ownFixtureDir = new URL("./fixtures/", import.meta.url).pathname;

export const hasCorpus = Boolean(corpusDir) && existsSync(corpusDir);
export const hasIesCorpus = Boolean(corpusIesDir) && existsSync(corpusIesDir);

export async function loadModule() {
  return (await import(pathToFileURL(path.join(npmDir, "node.js")).href)).default;
}

export function temporaryDirectory(prefix) {
  return mkdtempSync(path.join(tmpdir(), prefix));
}

// The command line on `bytes` stored as `name` (relative, may hold
// directories) in a fresh directory, with `args` (options) before the name: its status, its message lines and the
// files it says it wrote, in order.
export function runNative(bytes, name, args = []) {
  const work = temporaryDirectory("candorix-native-");
  try {
    const input = path.join(work, name);
    mkdirSync(path.dirname(input), { recursive: true });
    writeFileSync(input, bytes);
    const run = spawnSync(nativeProgram, [...args, name], { cwd: work, timeout: 60_000, maxBuffer: 1 << 24 });
    if (run.error) throw run.error;
    const messages = run.stdout.toString("utf8").split("\n").filter((line) => line !== "");
    const outputs = messages.flatMap((line) => {
      const match = /^(?:IESNA|EULUMDAT) file (.*) written$/.exec(line);
      return match ? [{ path: match[1], bytes: new Uint8Array(readFileSync(path.join(work, match[1]))) }] : [];
    });
    return { status: run.status, messages, outputs, stderr: run.stderr.toString("utf8") };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Equal byte arrays, with the first difference as text for the message.
export function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; ++i) {
    if (a[i] !== b[i]) return `byte ${i}: ${a[i]} vs ${b[i]}`;
  }
  return a.length === b.length ? null : `lengths ${a.length} vs ${b.length}`;
}
