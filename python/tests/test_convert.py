"""candorix.convert and candorix.read against the native program: every
corpus file gives the program's outputs byte for byte, or its refusal with
the same reason and line; hostile inputs are refusals, never a crash."""
import pickle
import re

import pytest

import candorix
from conftest import corpus_files, corpus_ies_files, ldt, run_program

REASON_LINE = re.compile(rb"^candorix: (.*?)(?::(\d+))?: (.*)\n$", re.S)


def program_conversion(program, folder, name, data, options=()):
    """What the program does with `data` as the file `name` in `folder`:
    (status, stdout, {output name: bytes}, refusal (line, reason) or None,
    the note lines of an LM-63 input on standard error)."""
    folder.mkdir()
    (folder / name).write_bytes(data)
    status, out, err = run_program(program, [*options, name], folder)
    outputs = {p.name: p.read_bytes() for p in folder.iterdir() if p.name != name}
    lines = err.splitlines(keepends=True)
    refusal = None
    if status != 0 and lines:
        found = REASON_LINE.match(lines.pop())
        assert found and found.group(1) == name.encode(), err
        refusal = (int(found.group(2) or 0), found.group(3).decode())
    assert all(line.startswith(b"candorix: %s: " % name.encode()) for line in lines), err
    return status, out, outputs, refusal, lines


def check_like_program(program, folder, name, data, lm63=None):
    """candorix.convert (and read) of `data` named `name` against the
    program, with the edition `lm63` given to both (the default when None)."""
    options = () if lm63 is None else (f"--lm63={lm63}",)
    status, out, outputs, refusal, notes = program_conversion(program, folder, name, data, options)
    conversion = candorix.convert(data, name) if lm63 is None else candorix.convert(data, name, lm63=lm63)
    assert pickle.loads(pickle.dumps(conversion)) == conversion
    if status == 0:
        assert conversion.ok and conversion.error == candorix.ErrorCode.OK
        assert (conversion.reason, conversion.line) == ("", 0)
        assert dict(conversion.outputs) == outputs
        luminaire = candorix.read(data)
        kind = b"EULUMDAT" if luminaire.source_format == "LM-63" else b"IESNA"
        assert out == b"".join(b"%s file %s written\n" % (kind, n.encode()) for n, _ in conversion.outputs)
        # read() and to_ies() or to_ldt() give the same files.
        # The notes are the lines the program prints on standard error.
        prefix = b"candorix: %s: " % name.encode()
        assert [prefix + note.encode() + b"\n" for note in conversion.notes] == notes
        assert luminaire.notes == conversion.notes
        if luminaire.source_format == "LM-63":
            assert [luminaire.to_ldt()] == [b for _, b in conversion.outputs]
        else:
            assert notes == []
            assert [luminaire.to_ies(i, name, lm63=lm63 or 1995) for i in range(luminaire.lamp_set_count)] == \
                [b for _, b in conversion.outputs]
    else:
        assert status == 1 and out == b"Could not read file %s\n" % name.encode()
        assert not conversion.ok and conversion.outputs == [] and conversion.notes == []
        assert (conversion.line, conversion.reason) == refusal
        assert conversion.error not in (candorix.ErrorCode.OK, candorix.ErrorCode.SYSTEM)
        try:
            luminaire = candorix.read(data)
        except candorix.ReadError as raised:
            assert (raised.line, raised.reason, raised.code) == \
                (conversion.line, conversion.reason, conversion.error)
        else:
            # read keeps what an LM-63 file says; convert refuses what its
            # EULUMDAT file could not hold.
            assert luminaire.source_format == "LM-63"
            assert conversion.error == candorix.ErrorCode.NO_EULUMDAT_FORM
    return conversion


@pytest.mark.skipif(not corpus_files(), reason="no EULUMDAT corpus beside the repository")
@pytest.mark.parametrize("path", corpus_files(), ids=lambda p: p.name)
def test_corpus_like_program(program, tmp_path, path):
    check_like_program(program, tmp_path / "run", path.name, path.read_bytes())
    check_like_program(program, tmp_path / "run-2019", path.name, path.read_bytes(), lm63=2019)


@pytest.mark.skipif(not corpus_ies_files(), reason="no LM-63 corpus beside the repository")
@pytest.mark.parametrize("path", corpus_ies_files(), ids=lambda p: p.name)
def test_lm63_corpus_like_program(program, tmp_path, path):
    check_like_program(program, tmp_path / "run", path.name, path.read_bytes())


def test_corpus_has_both_outcomes(program, tmp_path):
    """The corpus shows the two sides the test above compares: conversions,
    with several lamp sets among them, and refusals."""
    files = corpus_files()
    if not files:
        pytest.skip("no EULUMDAT corpus beside the repository")
    results = [candorix.convert(p.read_bytes(), p.name) for p in files]
    assert any(len(r.outputs) > 1 for r in results)
    assert any(not r.ok for r in results) and any(r.ok for r in results)


def utf16(data):
    return data.decode("latin-1").encode("utf-16")


HOSTILE = {
    "empty": b"",
    "junk": bytes(range(256)) * 4,
    "utf16": utf16(ldt()),
    "nul bytes": b"\0" * 4096,
    "absurd c-plane count": ldt().replace(b"\r\n4\r\n90\r\n3\r\n", b"\r\n2147483647\r\n90\r\n3\r\n", 1),
    "absurd gamma count": ldt().replace(b"\r\n90\r\n3\r\n90\r\n", b"\r\n90\r\n999999999\r\n90\r\n", 1),
    "absurd lamp sets": ldt().replace(b"\r\n0\r\n1\r\n1\r\nLED", b"\r\n0\r\n2000000000\r\n1\r\nLED", 1),
    "negative count": ldt().replace(b"\r\n4\r\n90\r\n3\r\n", b"\r\n-4\r\n90\r\n3\r\n", 1),
    "50 MB line": b"x" * (50 << 20),
    "50 MB after a header": ldt()[:200] + b"7\n" * (25 << 20),
    "cut short": ldt()[:-40],
}


@pytest.mark.parametrize("name", HOSTILE)
def test_hostile_input_refused_like_program(program, tmp_path, name):
    data = HOSTILE[name]
    assert data != ldt()  # each row changes the file it starts from
    conversion = check_like_program(program, tmp_path / "run", "lamp.ldt", data)
    if name != "50 MB after a header":
        assert not conversion.ok


@pytest.mark.parametrize("kind", [bytes, bytearray, memoryview])
def test_buffer_kinds_and_path_kinds(kind, tmp_path):
    data = ldt(lamp_sets=2)
    expected = candorix.convert(data, "d/lamp.ldt")
    assert [n for n, _ in expected.outputs] == ["d/lamp.i00", "d/lamp.i01"]
    assert candorix.convert(kind(data), "d/lamp.ldt") == expected
    assert candorix.convert(kind(data), tmp_path / "lamp.ldt").outputs[0][0] == str(tmp_path / "lamp.i00")
    with pytest.raises(TypeError):
        candorix.convert("not bytes")


def test_to_ies_index_outside_lamp_sets():
    luminaire = candorix.read(ldt(lamp_sets=2))
    assert luminaire.to_ies(1) != luminaire.to_ies(0)
    for index in (-1, 2):
        with pytest.raises(IndexError):
            luminaire.to_ies(index)


def test_convert_many_is_convert_on_each():
    datas = [ldt(symmetry=s, lamp_sets=1 + s % 3) for s in range(5)] + [b"IESNA:LM-63-1995\r\nTILT=NONE\r\n",
                                                                        ldt()[:-30], bytearray(ldt())]
    datas += [p.read_bytes() for p in corpus_files()[:20]]
    names = [f"lamp{i}.ldt" for i in range(len(datas))]
    assert candorix.convert_many(datas, names) == [candorix.convert(d, n) for d, n in zip(datas, names)]
    assert candorix.convert_many(datas) == [candorix.convert(d) for d in datas]
    assert candorix.convert_many(iter([]), "x.ldt") == []
    # An LM-63 file is read as one: this one ends after its TILT= line.
    refused = candorix.convert_many(datas, "x.ldt")[5]
    assert refused.error == candorix.ErrorCode.ENDS_BEFORE and refused.line == 3
    assert refused.reason == "the file ends before the number of lamps"


@pytest.mark.parametrize("call, error, words", [
    (lambda: candorix.convert_many(ldt()), TypeError, "not one buffer"),
    (lambda: candorix.convert_many([ldt(), ldt()], ["a.ldt", "b.ldt", "c.ldt"]), ValueError, "one path per buffer"),
    (lambda: candorix.convert_many([ldt(), "text"]), TypeError, ""),
    (lambda: candorix.read_many(memoryview(ldt())), TypeError, "not one buffer"),
])
def test_many_refuses_the_wrong_arguments(call, error, words):
    with pytest.raises(error, match=words):
        call()


@pytest.mark.parametrize("lm63", [1995, 2002, 2019])
def test_lm63_editions_like_program(program, tmp_path, monkeypatch, lm63):
    """convert, to_ies, convert_file and python -m candorix with lm63= give
    the program's --lm63 outputs and names."""
    data = ldt(lamp_sets=2)
    folder = tmp_path / "program"
    folder.mkdir()
    (folder / "lamp.ldt").write_bytes(data)
    status, out, _ = run_program(program, [f"--lm63={lm63}", "lamp.ldt"], folder)
    assert status == 0
    outputs = {p.name: p.read_bytes() for p in folder.iterdir() if p.name != "lamp.ldt"}
    names = ["lamp.i00", "lamp.i01"] if lm63 == 1995 else ["lamp_00.ies", "lamp_01.ies"]
    assert sorted(outputs) == names
    first = b"IESNA:LM-63-1995" if lm63 == 1995 else b"IESNA:LM-63-2002" if lm63 == 2002 else b"IES:LM-63-2019"
    assert all(text.startswith(first + b"\r\n") for text in outputs.values())
    conversion = candorix.convert(data, "lamp.ldt", lm63=lm63)
    assert dict(conversion.outputs) == outputs
    assert candorix.convert_many([data], "lamp.ldt", lm63=lm63) == [conversion]
    luminaire = candorix.read(data)
    assert [luminaire.to_ies(i, "lamp.ldt", lm63=lm63) for i in range(2)] == [outputs[n] for n in names]
    # The file functions quote the path as given: run beside the file.
    function = tmp_path / "function"
    function.mkdir()
    (function / "lamp.ldt").write_bytes(data)
    monkeypatch.chdir(function)
    written = candorix.convert_file("lamp.ldt", lm63=lm63)
    assert [p.name for p in written] == names
    assert [p.read_bytes() for p in written] == [outputs[n] for n in names]
    assert [p.name for p in candorix.convert_files(["lamp.ldt"], lm63=lm63)[0]] == names


@pytest.mark.parametrize("lm63", [2000, 0, "2019", 2019.0, True, None])
def test_lm63_other_values_refused(tmp_path, lm63):
    data = ldt()
    (tmp_path / "lamp.ldt").write_bytes(data)
    for call in (lambda: candorix.convert(data, "lamp.ldt", lm63=lm63),
                 lambda: candorix.convert_many([data], "lamp.ldt", lm63=lm63),
                 lambda: candorix.read(data).to_ies(0, lm63=lm63),
                 lambda: candorix.convert_file(tmp_path / "lamp.ldt", lm63=lm63),
                 lambda: candorix.convert_files([tmp_path / "lamp.ldt"], lm63=lm63)):
        with pytest.raises(ValueError):
            call()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["lamp.ldt"]
