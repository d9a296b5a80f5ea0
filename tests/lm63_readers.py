#!/usr/bin/env python3
"""Reads back the LM-63-2002 and -2019 outputs that lm63_outputs writes.

    lm63_readers.py WRITER WORKDIR [--photompy DIR] -- INPUTDIR...

WRITER (the lm63_outputs program) writes the outputs of every readable
.ldt in the INPUTDIRs, and small fixtures, under WORKDIR with a manifest of
the EULUMDAT values each output must hold. Every output is then checked:

- by this file's own checker: CR LF after every line and nowhere else, no
  line over 256 characters, the edition's first line, keyword lines of the
  form [KEYWORD] text before TILT=NONE with the four required keywords once
  each ([FILEGENINFO] naming the source in 2019), no control byte but TAB,
  then exactly the numbers the counts line announces, as plain decimals;
- with --photompy, by photompy (its IESFile.read in strict mode), a reader
  we did not write; skipped (status 77) when DIR or numpy is missing.

Each reader's candela values (value x multiplier) are compared with the
EULUMDAT file's (intensity x conversion factor x flux / 1000) relative to
the file's largest, within the float's precision, and so are the angles.
"""

import json
import math
import re
import struct
import subprocess
import sys
from pathlib import Path

SKIP = 77
REQUIRED = ("TEST", "TESTLAB", "ISSUEDATE", "MANUFAC")
KNOWN = {"TEST", "TESTLAB", "ISSUEDATE", "MANUFAC", "LUMCAT", "LUMINAIRE", "LAMP", "OTHER",
         "MORE", "FILEGENINFO"}
FIRST_LINE = {2002: b"IESNA:LM-63-2002", 2019: b"IES:LM-63-2019"}
KEYWORD = re.compile(rb"^\[([A-Z_][A-Z0-9_]*)\]( [^\r\n]*)?$")
NUMBER = re.compile(r"^-?[0-9]+(\.[0-9]+)?$")
# The relative difference a float's precision allows, with room for the
# double arithmetic around it.
TOLERANCE = 4 * 2.0 ** -24


def f32(value):
    """The float nearest to `value`, as a Python float."""
    return struct.unpack("f", struct.pack("f", value))[0]


def own_reading(data, entry):
    """Checks the file's form; returns (problems, thetas, phis, candela)."""
    problems = []
    if not data.endswith(b"\r\n"):
        problems.append("does not end in CR LF")
    lines = data.split(b"\r\n")[:-1]
    for number, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            problems.append(f"line {number}: a CR or LF not in a CR LF")
        if len(line) > 256:
            problems.append(f"line {number}: {len(line)} characters")
        if any((b < 0x20 and b != 9) or b == 0x7F for b in line):
            problems.append(f"line {number}: a control byte")
    if not lines or lines[0] != FIRST_LINE[entry["edition"]]:
        problems.append("not the edition's first line")
    try:
        tilt = lines.index(b"TILT=NONE")
    except ValueError:
        return problems + ["no TILT=NONE line"], None, None, None
    seen = []
    for line in lines[1:tilt]:
        match = KEYWORD.match(line)
        if not match:
            problems.append(f"not a keyword line: {line[:40]!r}")
            continue
        name = match.group(1).decode()
        if name not in KNOWN or (name == "FILEGENINFO" and entry["edition"] != 2019):
            problems.append(f"keyword [{name}]")
        if name == "MORE" and not seen:
            problems.append("[MORE] without a keyword line above it")
        seen.append((name, (match.group(2) or b"")[1:]))
    for name in REQUIRED:
        if [n for n, _ in seen].count(name) != 1:
            problems.append(f"[{name}] not there exactly once")
    if entry["edition"] == 2019:
        info = b" ".join(t for n, t in seen if n in ("FILEGENINFO", "MORE"))
        if b"EULUMDAT" not in info:
            problems.append("[FILEGENINFO] does not name the EULUMDAT file")
    tokens = b" ".join(lines[tilt + 1:]).decode("ascii", "replace").split()
    if not all(NUMBER.match(t) for t in tokens):
        return problems + ["a number that is not a plain decimal"], None, None, None
    if len(tokens) < 13:
        return problems + ["the counts lines are short"], None, None, None
    counts = [float(t) for t in tokens[:13]]
    nv, nh = int(counts[3]), int(counts[4])
    if len(tokens) != 13 + nv + nh + nv * nh:
        return problems + [f"{len(tokens)} numbers for {nv} x {nh} values"], None, None, None
    second = tokens[11]
    if entry["edition"] == 2002 and second != "1":
        problems.append(f"future use {second}")
    if entry["edition"] == 2019 and not re.match(r"^1\.[01]{5}$", second):
        problems.append(f"file generation type {second}")
    if (counts[1] == -1) != (entry["lampCount"] < 0):
        problems.append("lumens per lamp -1 where the photometry is not absolute, or not there")
    values = [float(t) for t in tokens[13:]]
    thetas = values[:nv]
    phis = values[nv:nv + nh]
    candela = [[v * counts[2] for v in values[nv + nh + h * nv:nv + nh + (h + 1) * nv]]
               for h in range(nh)]
    return problems, thetas, phis, candela


def eulumdat_row(entry, phi):
    """The stored row of the EULUMDAT file that holds C-plane `phi`."""
    angles = [f32(a) for a in entry["cAngles"]]
    rows = entry["rows"]
    symmetry = entry["symmetry"]
    if symmetry == 1:
        return 0
    a = f32(phi % 360.0)
    if symmetry == 3:
        # Mirrored in the C90-C270 plane; rows run from C270 through C0 to C90.
        if 90 < a < 270:
            a = f32((180.0 - a) % 360.0)
        planes = len(angles)
        for r in range(len(rows)):
            if angles[(r + 3 * planes // 4) % planes] == a:
                return r
        return None
    for r in range(len(rows)):
        if angles[r] == a:
            return r
    return None


def expected_phis(entry):
    angles = entry["cAngles"]
    symmetry = entry["symmetry"]
    if symmetry in (0, 3):
        return angles + [360.0]
    return angles[:len(entry["rows"])]


def compare(entry, thetas, phis, candela):
    """The differences between a reader's values and the EULUMDAT file's."""
    if [f32(t) for t in thetas] != [f32(g) for g in entry["gammaAngles"]]:
        return ["vertical angles differ"]
    if [f32(p) for p in phis] != [f32(p) for p in expected_phis(entry)]:
        return ["horizontal angles differ"]
    scale = entry["factor"] * entry["flux"] / 1000.0
    expected = []
    for phi in phis:
        r = eulumdat_row(entry, phi)
        if r is None:
            return [f"no EULUMDAT plane holds C{phi}"]
        expected.append([v * scale for v in entry["rows"][r]])
    largest = max((abs(v) for row in expected for v in row), default=0.0)
    read_largest = max((abs(v) for row in candela for v in row), default=0.0)
    problems = []
    for h, (want_row, got_row) in enumerate(zip(expected, candela)):
        for v, (want, got) in enumerate(zip(want_row, got_row)):
            if largest == 0.0 or read_largest == 0.0 or not math.isfinite(largest):
                same = (want == 0.0) == (got == 0.0)
            else:
                same = abs(got / read_largest - want / largest) <= TOLERANCE
            if not same:
                problems.append(f"C{phis[h]} gamma {thetas[v]}: {got} cd, expected {want} cd"
                                f" (relative to the largest {got / read_largest if read_largest else 0}"
                                f", expected {want / largest if largest else 0})")
                if len(problems) > 3:
                    return problems
    return problems


def photompy_reading(path, data, iesfile):
    """photompy's values of the file, strict; its extension checked as photompy does."""
    if path.suffix != ".ies":
        raise ValueError(f"extension {path.suffix}")
    try:
        data.decode("utf-8")
        ies = iesfile.read(str(path), strict=True)
    except UnicodeDecodeError:
        # photompy decodes files as UTF-8; a text in another code page is
        # handed to it in UTF-8, the numbers unchanged.
        ies = iesfile.read(data.decode("latin-1").encode("utf-8"), strict=True)
    phot = ies.photometry
    return list(phot.thetas), list(phot.phis), [list(row) for row in phot.values]


def main(argv):
    if "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    options, inputs = argv[1:split], argv[split + 1:]
    writer, work = options[0], Path(options[1])
    photompy_dir = options[options.index("--photompy") + 1] if "--photompy" in options else None
    iesfile = None
    if photompy_dir is not None:
        if not (Path(photompy_dir) / "src" / "photompy").is_dir():
            print(f"skipped: no photompy in {photompy_dir}")
            return SKIP
        sys.path.insert(0, str(Path(photompy_dir) / "src"))
        try:
            import warnings
            warnings.simplefilter("ignore")
            from photompy import IESFile  # noqa: E402
        except ImportError as error:
            print(f"skipped: photompy does not import ({error}); Debian: python3-numpy "
                  "python3-matplotlib")
            return SKIP
        iesfile = IESFile
    subprocess.run([writer, str(work)] + inputs, check=True)
    checked = failed = 0
    with open(work / "manifest.jsonl", encoding="ascii") as manifest:
        for line in manifest:
            entry = json.loads(line)
            path = Path(entry["file"])
            data = path.read_bytes()
            problems, thetas, phis, candela = own_reading(data, entry)
            if candela is not None:
                problems += compare(entry, thetas, phis, candela)
            if iesfile is not None:
                try:
                    problems += ["photompy: " + p
                                 for p in compare(entry, *photompy_reading(path, data, iesfile))]
                except Exception as error:  # any refusal is a finding
                    problems.append(f"photompy refuses it: {type(error).__name__}: {error}")
            checked += 1
            if problems:
                failed += 1
                print(f"{path} ({entry['source']}):")
                for problem in problems:
                    print("  " + problem)
    reader = "photompy and the own checker" if iesfile else "the own checker"
    print(f"{checked} outputs read by {reader}, {failed} with problems")
    return 0 if checked > 0 and failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
