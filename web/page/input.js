// The files the page is given: chosen, a chosen folder, or dropped (files
// and folders at any depth). Folders are read through the File System Access
// handles where the browser has them and through the Entries API otherwise.
// What is found comes back as { files, skipped, failures }: files to convert
// ({ file, path, gldf }), files left out ({ path, why }) and what could not
// be read ({ path, reason }); a failure is never taken for an empty folder.

const kinds = [[/\.ldt$/i, false], [/\.gldf$/i, true]];

function found(collection, file, path) {
  const kind = kinds.find(([pattern]) => pattern.test(path));
  if (kind) collection.files.push({ file, path, gldf: kind[1] });
  else collection.skipped.push({ path, why: "not an EULUMDAT (.ldt) or GLDF (.gldf) file" });
}

const fresh = () => ({ files: [], skipped: [], failures: [] });
const why = (error) => `${error?.name ?? "Error"}${error?.message ? `: ${error.message}` : ""}`;

// Files from an <input type="file">, with the folder's relative paths when it has them.
export function chosenFiles(fileList) {
  const collection = fresh();
  for (const file of fileList) found(collection, file, file.webkitRelativePath || file.name);
  return collection;
}

async function walkHandle(collection, directory, prefix) {
  let children;
  try {
    children = [];
    for await (const child of directory.values()) children.push(child);
  } catch (error) {
    collection.failures.push({ path: `${prefix}/`, reason: `the folder could not be read (${why(error)})` });
    return;
  }
  children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  for (const child of children) {
    const path = `${prefix}/${child.name}`;
    if (child.kind === "directory") {
      await walkHandle(collection, child, path);
      continue;
    }
    try {
      found(collection, await child.getFile(), path);
    } catch (error) {
      collection.failures.push({ path, reason: `the browser could not read the file (${why(error)})` });
    }
  }
}

function readBatch(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function walkEntry(collection, directory, prefix) {
  const reader = directory.createReader();
  const children = [];
  try {
    for (let batch = await readBatch(reader); batch.length > 0; batch = await readBatch(reader)) {
      children.push(...batch);
    }
  } catch (error) {
    collection.failures.push({ path: `${prefix}/`, reason: `the folder could not be read (${why(error)})` });
    return;
  }
  children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  for (const child of children) {
    const path = `${prefix}/${child.name}`;
    if (child.isDirectory) {
      await walkEntry(collection, child, path);
      continue;
    }
    try {
      found(collection, await new Promise((resolve, reject) => child.file(resolve, reject)), path);
    } catch (error) {
      collection.failures.push({ path, reason: `the browser could not read the file (${why(error)})` });
    }
  }
}

// What was dropped. Every item's handle, entry and file are taken before the
// first await: the data transfer is emptied once the drop event is over.
export async function droppedFiles(dataTransfer) {
  const collection = fresh();
  const items = [...dataTransfer.items].filter((item) => item.kind === "file").map((item) => ({
    handle: typeof item.getAsFileSystemHandle === "function" ? item.getAsFileSystemHandle() : null,
    entry: item.webkitGetAsEntry?.() ?? null,
    file: item.getAsFile(),
  }));
  for (const { handle: pending, entry, file } of items) {
    let handle = null;
    if (pending) handle = await pending.catch(() => null);
    const name = handle?.name ?? entry?.name ?? file?.name ?? "(no name)";
    if (handle?.kind === "directory") {
      await walkHandle(collection, handle, name);
    } else if (entry?.isDirectory) {
      await walkEntry(collection, entry, name);
    } else if (file) {
      found(collection, file, file.name);
    } else {
      collection.failures.push({ path: name, reason: "the browser gave no file for this item" });
    }
  }
  return collection;
}
