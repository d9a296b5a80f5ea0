// The files the page is given: chosen, a chosen folder, or dropped (files
// and folders at any depth). Folders are read through the File System Access
// handles where the browser has them and through the Entries API otherwise.
// What is found comes back as { files, skipped, failures }: files to convert
// ({ file, path, gldf }), files left out ({ path, why }) and what could not
// be read ({ path, reason }); a failure is never taken for an empty folder.

const kinds = [[/\.ldt$/i, false], [/\.ies$/i, false], [/\.gldf$/i, true]];

function found(collection, file, path) {
  const kind = kinds.find(([pattern]) => pattern.test(path));
  if (kind) collection.files.push({ file, path, gldf: kind[1] });
  else collection.skipped.push({ path, why: "not an EULUMDAT (.ldt), LM-63 (.ies) or GLDF (.gldf) file" });
}

const kUnreadableName = "(a file whose name the browser could not read)";
const fresh = () => ({ files: [], skipped: [], failures: [] });
const why = (error) => `${error?.name ?? "Error"}${error?.message ? `: ${error.message}` : ""}`;

// Files from an <input type="file">, with the folder's relative paths when it has them.
export function chosenFiles(fileList) {
  const collection = fresh();
  for (const file of fileList) found(collection, file, file.webkitRelativePath || file.name);
  return collection;
}

// The two ways a browser lets a folder be read, as the three steps the walk
// below takes: a folder's children, whether a child is a folder, a child's file.
const handles = {
  async children(directory) {
    const children = [];
    for await (const child of directory.values()) children.push(child);
    return children;
  },
  isDirectory: (child) => child.kind === "directory",
  file: (child) => child.getFile(),
};

function readBatch(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

const entries = {
  async children(directory) {
    const reader = directory.createReader();
    const children = [];
    for (let batch = await readBatch(reader); batch.length > 0; batch = await readBatch(reader)) {
      children.push(...batch);
    }
    return children;
  },
  isDirectory: (child) => child.isDirectory,
  file: (child) => new Promise((resolve, reject) => child.file(resolve, reject)),
};

// Every file below `directory`, in name order, through `api` (handles or
// entries); a folder or file that can't be read is a failure of its own.
async function walk(collection, directory, prefix, api) {
  let children;
  try {
    children = await api.children(directory);
  } catch (error) {
    collection.failures.push({ path: `${prefix}/`, reason: `the folder could not be read (${why(error)})` });
    return;
  }
  children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  for (const child of children) {
    // A name the browser can't decode (not UTF-8 on Linux, in Chromium) comes as "".
    const path = `${prefix}/${child.name || kUnreadableName}`;
    if (api.isDirectory(child)) {
      await walk(collection, child, path, api);
      continue;
    }
    try {
      found(collection, await api.file(child), path);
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
      await walk(collection, handle, name, handles);
    } else if (entry?.isDirectory) {
      await walk(collection, entry, name, entries);
    } else if (file) {
      found(collection, file, file.name);
    } else {
      collection.failures.push({ path: name, reason: "the browser gave no file for this item" });
    }
  }
  return collection;
}
