// How the page gathers dropped and chosen files, with the browser's objects
// imitated: folders at any depth through handles or entries, what is
// skipped, and read failures reported as failures, never as an empty folder.
import assert from "node:assert/strict";
import { test } from "node:test";
import { chosenFiles, droppedFiles } from "../page/input.js";

const fakeFile = (name) => ({ name });
const failing = (name) => Object.assign(new Error(`${name} failed`), { name });

// Entries API: `tree` maps names to null (a file) or another tree; readEntries
// answers in batches of two, or fails with `readError`.
function entry(name, tree, { readError, fileError } = {}) {
  if (tree === null) {
    return { name, isDirectory: false,
      file: (ok, fail) => (fileError?.(name) ? fail(failing("NotReadableError")) : ok(fakeFile(name))) };
  }
  const children = Object.entries(tree).map(([n, t]) => entry(n, t, { readError, fileError }));
  return { name, isDirectory: true, createReader() {
    let at = 0;
    return { readEntries(ok, fail) {
      if (readError) return fail(failing(readError));
      const batch = children.slice(at, at + 2);
      at += batch.length;
      return ok(batch);
    } };
  } };
}

// File System Access handles for the same trees; a file named "" can't be
// read, as Chromium gives a file whose name is not UTF-8.
function handle(name, tree) {
  if (tree === null) {
    return { name, kind: "file", getFile: async () => {
      if (name === "") throw Object.assign(new Error("A requested file could not be found"), { name: "NotFoundError" });
      return fakeFile(name);
    } };
  }
  return { name, kind: "directory", async *values() {
    for (const [n, t] of Object.entries(tree)) yield handle(n, t);
  } };
}

const item = ({ entry: e = null, handle: h, file = null }) => ({
  kind: "file", webkitGetAsEntry: () => e, getAsFile: () => file,
  ...(h === undefined ? {} : { getAsFileSystemHandle: () => h }),
});
const drop = (...items) => droppedFiles({ items });
const paths = (collection) => ({
  files: collection.files.map((f) => `${f.path}${f.gldf ? " (gldf)" : ""}`),
  skipped: collection.skipped.map((s) => s.path),
  failures: collection.failures.map((f) => `${f.path}: ${f.reason}`),
});

const lamps = { "b.ldt": null, "a.LDT": null, "notes.txt": null, sub: { "c.ldt": null, "p.gldf": null } };

test("a folder through the Entries API, read in batches, at any depth", async () => {
  assert.deepEqual(paths(await drop(item({ entry: entry("lamps", lamps) }))), {
    files: ["lamps/a.LDT", "lamps/b.ldt", "lamps/sub/c.ldt", "lamps/sub/p.gldf (gldf)"],
    skipped: ["lamps/notes.txt"], failures: [],
  });
});

test("a folder through its handle where there is one, even when its entry can't be read", async () => {
  const dropped = item({ entry: entry("lamps", lamps, { readError: "SecurityError" }),
    handle: Promise.resolve(handle("lamps", lamps)) });
  assert.deepEqual(paths(await drop(dropped)).files,
    ["lamps/a.LDT", "lamps/b.ldt", "lamps/sub/c.ldt", "lamps/sub/p.gldf (gldf)"]);
  const refused = item({ entry: entry("lamps", lamps), handle: Promise.reject(failing("NotAllowedError")) });
  assert.equal(paths(await drop(refused)).files.length, 4, "a refused handle falls back to the entry");
});

test("a folder or file that can't be read is a failure, not an empty folder", async () => {
  assert.deepEqual(paths(await drop(item({ entry: entry("lamps", lamps, { readError: "SecurityError" }) }))), {
    files: [], skipped: [], failures: ["lamps/: the folder could not be read (SecurityError: SecurityError failed)"],
  });
  const some = await drop(item({ entry: entry("lamps", lamps, { fileError: (n) => n === "b.ldt" }) }));
  assert.deepEqual(paths(some).failures,
    ["lamps/b.ldt: the browser could not read the file (NotReadableError: NotReadableError failed)"]);
  assert.equal(some.files.length, 3);
  assert.deepEqual(paths(await drop(item({}))).failures, ["(no name): the browser gave no file for this item"]);
  // A file whose name the browser can't give: listed in its folder with the browser's reason.
  const unnamed = await drop(item({ entry: null, handle: Promise.resolve(handle("lamps", { "a.ldt": null, "": null })) }));
  assert.deepEqual(paths(unnamed), { files: ["lamps/a.ldt"], skipped: [], failures: [
    "lamps/(a file whose name the browser could not read): the browser could not read the file " +
    "(NotFoundError: A requested file could not be found)"] });
});

test("dropped and chosen files: .ldt, .ies and .gldf taken, others skipped", async () => {
  const dropped = await drop(item({ file: fakeFile("x.ldt") }), item({ file: fakeFile("y.gldf") }),
    item({ file: fakeFile("z.ies") }), item({ file: fakeFile("w.txt") }));
  assert.deepEqual(paths(dropped), { files: ["x.ldt", "y.gldf (gldf)", "z.ies"], skipped: ["w.txt"], failures: [] });
  const chosen = chosenFiles([{ name: "a.ldt", webkitRelativePath: "dir/a.ldt" }, { name: "b.txt" }]);
  assert.deepEqual(paths(chosen), { files: ["dir/a.ldt"], skipped: ["b.txt"], failures: [] });
});
