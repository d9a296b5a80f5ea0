// Names that travel: each output's zip entry name made one safe file name,
// and the member names of a GLDF (zip) archive decoded as its writer meant
// them. No DOM here: the worker, the page and the tests use it.

// Code page 437, the zip format's own character set, from 0x80 to 0xFF.
const kCp437High = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

// The names of the archive's members as fflate gives them (the bytes taken
// as Latin-1 when the member lacks the UTF-8 flag), each mapped to its name
// decoded rightly: UTF-8 with the flag, or from an Info-ZIP Unicode Path
// field when it has one, else code page 437. Read from the central
// directory; an archive fflate reads but this can't is left as fflate has it.
export function memberNames(bytes) {
  const names = new Map();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) --end;
  if (end < 0) return names;
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const utf8 = new TextDecoder();
  for (let i = 0; i < count && at + 46 <= bytes.length && view.getUint32(at, true) === 0x02014b50; ++i) {
    const flags = view.getUint16(at + 8, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const raw = bytes.subarray(at + 46, at + 46 + nameLength);
    if (!(flags & 0x800)) {
      let decoded = null;
      // The Unicode Path field: tag 0x7075, version 1, the CRC of the name, then the name in UTF-8.
      const extra = bytes.subarray(at + 46 + nameLength, at + 46 + nameLength + extraLength);
      for (let e = 0; e + 4 <= extra.length;) {
        const tag = extra[e] | (extra[e + 1] << 8);
        const size = extra[e + 2] | (extra[e + 3] << 8);
        if (tag === 0x7075 && size > 5 && extra[e + 4] === 1) decoded = utf8.decode(extra.subarray(e + 9, e + 4 + size));
        e += 4 + size;
      }
      let latin1 = "";
      let cp437 = "";
      for (const b of raw) {
        latin1 += String.fromCharCode(b);
        cp437 += b < 0x80 ? String.fromCharCode(b) : kCp437High[b - 0x80];
      }
      names.set(latin1, decoded ?? cp437);
    }
    at += 46 + nameLength + extraLength + commentLength;
  }
  return names;
}

// Characters no file name may hold on Windows (and / nowhere), control
// characters, and the names Windows keeps for devices.
const kUnsafe = /[\u0000-\u001f\u007f-\u009f<>:"/\\|?*]/g;
const kDevice = /^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³])(\.|$)/i;
const kLongest = 200;

// One safe file name for an output's path: its folders (those of a dropped
// folder, and a GLDF member's inside its archive) joined into the name with
// "_", "." and ".." and empty parts left out, unsafe characters as "_", no
// part ending in a dot or a blank, no device name, at most 200 UTF-16 units
// (an extension of 1 to 8 kept, no character cut).
export function safeFileName(path) {
  const parts = path.split(/[/\\]/).map((part) => part.replace(kUnsafe, "_").replace(/[. ]+$/, ""))
    .filter((part) => part !== "");
  let name = parts.join("_") || "output";
  if (kDevice.test(name)) name = `_${name}`;
  if (name.length > kLongest) {
    const extension = /\.[^.]{1,8}$/.exec(name)?.[0] ?? "";
    // Cut between two characters: never inside the UTF-16 pair of one beyond U+FFFF.
    let stem = name.slice(0, kLongest - extension.length);
    if (/[\ud800-\udbff]$/.test(stem)) stem = stem.slice(0, -1);
    name = stem + extension;
  }
  return name;
}

// Safe names for all of `paths`, in order, each one of its own: a name
// already taken (ignoring case, as Windows and macOS do) gets " (2)", " (3)",
// ... before its extension.
export function zipEntryNames(paths) {
  const taken = new Set();
  return paths.map((path) => {
    const safe = safeFileName(path);
    let name = safe;
    for (let n = 2; taken.has(name.toLowerCase()); ++n) name = safe.replace(/(\.[^.]*)?$/, ` (${n})$1`);
    taken.add(name.toLowerCase());
    return name;
  });
}

// The path each member of the container at `containerPath` is converted as,
// as the command line converts it: beside the container, one safe file name
// made of the container's file name, "/" and the member's name, numbered
// where it is the same as an earlier one but for case. `names` are the
// members' names in the container's order (by name).
export function containerMemberPaths(containerPath, names) {
  // The container's drive ("c:") and directory, as the core splits a path.
  const fileStart = Math.max(containerPath.lastIndexOf("/") + 1, containerPath.lastIndexOf("\\") + 1,
    containerPath[1] === ":" ? 2 : 0);
  const directory = containerPath.slice(0, fileStart);
  const file = containerPath.slice(fileStart);
  return zipEntryNames(names.map((name) => `${file}/${name}`)).map((name) => directory + name);
}
