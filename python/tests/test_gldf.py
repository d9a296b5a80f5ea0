"""GLDF containers (zip archives) built here with zipfile, good and hostile:
convert_file and python -m candorix against the program, the errors that
say which members failed, and read_gldf in memory."""
import io
import os
import pickle
import zipfile

import pytest

import candorix
from conftest import IES, ldt, run_program
from test_files import run_function, run_module, snapshot

TYPE_B = IES.replace(b"1 1 2 0.1", b"1 2 2 0.1")  # type B photometry: no EULUMDAT form


def container(members, method=zipfile.ZIP_DEFLATED):
    """A zip archive of `members` ({name: bytes}), in that order."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, data in members.items():
            archive.writestr(zipfile.ZipInfo(name, (2026, 12, 24, 0, 0, 0)), data, method)
    return buffer.getvalue()


def patched(data, placeholder, raw):
    """`data` with the name `placeholder` replaced by the bytes `raw` (as
    long) in the local and the central header, as an archiver that writes
    code page 437 names without the UTF-8 flag leaves them."""
    assert len(placeholder) == len(raw) and data.count(placeholder) == 2
    return data.replace(placeholder, raw)


def entries(data):
    """(central header offset, local header offset, name) of each entry, from
    the archive's central directory."""
    u16 = lambda at: int.from_bytes(data[at:at + 2], "little")  # noqa: E731
    u32 = lambda at: int.from_bytes(data[at:at + 4], "little")  # noqa: E731
    end = data.rindex(b"PK\x05\x06")
    at = u32(end + 16)
    for _ in range(u16(end + 10)):
        length = u16(at + 28)
        yield at, u32(at + 42), data[at + 46:at + 46 + length]
        at += 46 + length + u16(at + 30) + u16(at + 32)


def flagged(data, name, flag):
    """`data` with the general-purpose bit `flag` set for member `name` in
    both its headers."""
    out = bytearray(data)
    for central, local, found in entries(data):
        if found == name:
            out[central + 8] |= flag
            out[local + 6] |= flag
    return bytes(out)


def damaged(data, name):
    """`data` with the first byte of member `name`'s compressed data changed."""
    out = bytearray(data)
    for _, local, found in entries(data):
        if found == name:
            start = local + 30 + int.from_bytes(data[local + 26:local + 28], "little") + \
                int.from_bytes(data[local + 28:local + 30], "little")
            out[start] ^= 0x55
    return bytes(out)


GOOD = container({"product.xml": b"<Root/>", "ldc/a.ldt": ldt(lamp_sets=3), "ies/B.IES": IES,
                  "images/x.png": b"\x89PNG", "ldc/readme.ldt.txt": ldt()})
PARTLY = container({"ldc/cut.ldt": ldt()[:-30], "ldc/good.ldt": ldt(), "ies/typeb.ies": TYPE_B,
                    "ies/good.ies": IES})
HOSTILE_NAMES = container({"../../../../etc/evil.ldt": ldt(), "/abs/x.ldt": ldt(), "a\\b.ies": IES,
                           "ctl\x01.ldt": ldt(), "CON.ldt": ldt(), "X.ldt": ldt(), "x.ldt": ldt(),
                           "Lämpchen.ldt": ldt()})
CP437 = patched(container({"ldc/Leuchte_XY.ldt": ldt()}), b"Leuchte_XY", b"Leuchte_\x81\x94")
ENCRYPTED = flagged(container({"a.ldt": ldt(), "b.ldt": ldt()}), b"a.ldt", 0x01)
DAMAGED = damaged(container({"a.ldt": ldt(), "b.ldt": ldt()}), b"b.ldt")
BZIP2 = container({"a.ldt": ldt()}, zipfile.ZIP_BZIP2)
NOTHING = container({"product.xml": b"<Root/>", "ldc/": b""})
CUT = GOOD[:len(GOOD) // 2]
# Against zip bombs: one member that unpacks beyond 64 MiB, and more
# entries than 10,000.
BOMB = container({"a.ldt": ldt(), "bomb.ldt": bytes(65 << 20)})
CROWD = container({**{f"e{i}.txt": b"" for i in range(10_001)}, "a.ldt": ldt()}, zipfile.ZIP_STORED)


def gldf(data, name="product.gldf"):
    def setup(folder):
        (folder / name).write_bytes(data)
        return [name]
    return setup


def then(first, extra):
    def setup(folder):
        arguments = first(folder)
        extra(folder)
        return arguments
    return setup


CASES = {
    "both kinds among other files": gldf(GOOD),
    "some members refused, the others converted": gldf(PARTLY),
    "names climbing out, absolute, with control bytes, devices and clashes": gldf(HOSTILE_NAMES),
    "a code page 437 name": gldf(CP437),
    "an encrypted member": gldf(ENCRYPTED),
    "a damaged member": gldf(DAMAGED),
    "a member compressed by bzip2": gldf(BZIP2),
    "an output in the way": then(gldf(GOOD), lambda folder: (folder / "product.gldf_ies_B.ldt").mkdir()),
    "no EULUMDAT or LM-63 member": gldf(NOTHING),
    "cut short": gldf(CUT),
    "a member beyond the size limit": gldf(BOMB),
    "more entries than the limit": gldf(CROWD),
    "any name: a zip named .ldt": gldf(GOOD, "lamp.ldt"),
}


def lines(data):
    return sorted(data.decode("utf-8", "surrogateescape").splitlines())


def kind_of(path):
    return "EULUMDAT" if os.fspath(path).lower().endswith(".ldt") else "IESNA"


def messages_of(outcome):
    """The program's status and its lines (standard output, then error, each
    sorted) for what convert_file did to a container."""
    error = outcome.get("error")
    written = outcome["written"] if error is None else error.written
    out = [f"{kind_of(p)} file {os.fsdecode(p)} written" for p in written]
    err = []
    failures = [] if error is None else error.failures if isinstance(error, candorix.ContainerError) else [error]
    for failure in failures:
        name = os.fsdecode(failure.filename)
        if isinstance(failure, candorix.InputError):
            out.append(f"Could not read file {name}")
            err.append(f"candorix: {name}{f':{failure.line}' if failure.line else ''}: {failure.reason}")
        else:
            out.append(f"Could not write {kind_of(name)} file {name}")
            err.append(f"candorix: {name}: {failure.reason}")
    return (0 if error is None else 1), sorted(out), sorted(err)


@pytest.mark.parametrize("case", CASES)
def test_like_program(program, tmp_path, monkeypatch, case):
    folders = [tmp_path / side for side in ("program", "module", "function")]
    for folder in folders:
        folder.mkdir()
        arguments = CASES[case](folder)
    before = snapshot(folders[0])
    expected = run_program(program, arguments, folders[0])
    assert run_module(arguments, folders[1]) == expected
    status, out, err = expected
    assert messages_of(run_function(arguments[0], folders[2], monkeypatch)) == (status, lines(out), lines(err))
    after = snapshot(folders[0])
    assert snapshot(folders[1]) == after and snapshot(folders[2]) == after
    assert (after != before) == (b" written\n" in out)


# What convert_file gives for each container: the outputs, and for one
# not converted whole the error's class, its code or its reason, and the
# failures' (class, member, code) in the members' order.
OUTCOMES = {
    "good": (GOOD, ["product.gldf_ies_B.ldt", "product.gldf_ldc_a.i00", "product.gldf_ldc_a.i01",
                    "product.gldf_ldc_a.i02"], None),
    "partly": (PARTLY, ["product.gldf_ies_good.ldt", "product.gldf_ldc_good.ies"],
               (candorix.ContainerError, "2 of 4 members could not be converted", [
                   (candorix.InputError, "product.gldf/ies/typeb.ies", candorix.ErrorCode.NO_EULUMDAT_FORM),
                   (candorix.InputError, "product.gldf/ldc/cut.ldt", candorix.ErrorCode.ENDS_BEFORE)])),
    "encrypted": (ENCRYPTED, ["product.gldf_b.ies"], (candorix.ContainerError, "1 of 2 members could not be converted", [
        (candorix.InputError, "product.gldf/a.ldt", candorix.ErrorCode.ENCRYPTED_MEMBER)])),
    "damaged": (DAMAGED, ["product.gldf_a.ies"], (candorix.ContainerError, "1 of 2 members could not be converted", [
        (candorix.InputError, "product.gldf/b.ldt", candorix.ErrorCode.DAMAGED_MEMBER)])),
    "bzip2": (BZIP2, [], (candorix.ContainerError, "1 of 1 members could not be converted", [
        (candorix.InputError, "product.gldf/a.ldt", candorix.ErrorCode.UNSUPPORTED_METHOD)])),
    "nothing": (NOTHING, [], (candorix.InputError, candorix.ErrorCode.NO_CONTAINER_MEMBERS, [])),
    "cut": (CUT, [], (candorix.InputError, candorix.ErrorCode.NOT_ZIP_ARCHIVE, [])),
    "bomb": (BOMB, [], (candorix.InputError, candorix.ErrorCode.CONTAINER_LIMIT, [])),
    "crowd": (CROWD, [], (candorix.InputError, candorix.ErrorCode.CONTAINER_LIMIT, [])),
}


@pytest.mark.parametrize("case", OUTCOMES)
def test_convert_file_says_what_each_member_gave(tmp_path, case):
    data, outputs, failure = OUTCOMES[case]
    (tmp_path / "product.gldf").write_bytes(data)
    if failure is None:
        assert candorix.convert_file(tmp_path / "product.gldf") == [tmp_path / o for o in outputs]
        return
    kind, what, members = failure
    with pytest.raises(kind) as raised:
        candorix.convert_file(tmp_path / "product.gldf")
    error = raised.value
    assert type(error) is kind and error.errno is None
    assert error.written == [tmp_path / o for o in outputs] and error.filename == str(tmp_path / "product.gldf")
    if kind is candorix.InputError:
        assert error.code == what and error.reason
        return
    assert error.reason == what and str(error) == f"{tmp_path / 'product.gldf'}: {what}"
    assert [(type(f), f.member, f.code) for f in error.failures] == [
        (k, str(tmp_path / m), c) for k, m, c in members]
    for failed in error.failures:
        assert failed.filename == failed.member and failed.reason and failed.written == []
        assert str(failed) == f"{failed.member}{f':{failed.line}' if failed.line else ''}: {failed.reason}"
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is type(error) and str(copy) == str(error)
    assert [(type(f), vars(f)) for f in copy.failures] == [(type(f), vars(f)) for f in error.failures]


def test_convert_files_takes_containers_among_files(tmp_path):
    (tmp_path / "product.gldf").write_bytes(PARTLY)
    (tmp_path / "lamp.ldt").write_bytes(ldt())
    (tmp_path / "cut.gldf").write_bytes(CUT)
    partly, lamp, cut = candorix.convert_files([tmp_path / "product.gldf", tmp_path / "lamp.ldt",
                                                tmp_path / "cut.gldf"])
    assert isinstance(partly, candorix.ContainerError) and len(partly.failures) == 2
    assert partly.written == [tmp_path / "product.gldf_ies_good.ldt", tmp_path / "product.gldf_ldc_good.ies"]
    assert lamp == [tmp_path / "lamp.ies"]
    assert isinstance(cut, candorix.InputError) and cut.code == candorix.ErrorCode.NOT_ZIP_ARCHIVE


def test_an_output_in_the_way_fails_that_member_only(tmp_path):
    (tmp_path / "product.gldf").write_bytes(GOOD)
    (tmp_path / "product.gldf_ldc_a.i01").mkdir()
    with pytest.raises(candorix.ContainerError) as raised:
        candorix.convert_file(tmp_path / "product.gldf")
    error = raised.value
    assert error.written == [tmp_path / "product.gldf_ies_B.ldt", tmp_path / "product.gldf_ldc_a.i00"]
    [failed] = error.failures
    assert isinstance(failed, candorix.OutputError)
    assert (failed.member, failed.filename) == (str(tmp_path / "product.gldf/ldc/a.ldt"),
                                                str(tmp_path / "product.gldf_ldc_a.i01"))
    assert error.reason == "1 of 2 members could not be converted"


# read_gldf: each member's decoded name, the path its outputs are named
# after, and what read gives for its bytes.
READS = {
    "good": (GOOD, {"ies/B.IES": IES, "ldc/a.ldt": ldt(lamp_sets=3)},
             ["dir/product.gldf_ies_B.IES", "dir/product.gldf_ldc_a.ldt"]),
    "partly": (PARTLY, {"ies/good.ies": IES, "ies/typeb.ies": TYPE_B, "ldc/cut.ldt": ldt()[:-30],
                        "ldc/good.ldt": ldt()},
               ["dir/product.gldf_ies_good.ies", "dir/product.gldf_ies_typeb.ies", "dir/product.gldf_ldc_cut.ldt",
                "dir/product.gldf_ldc_good.ldt"]),
    "hostile names": (HOSTILE_NAMES, {"../../../../etc/evil.ldt": ldt(), "/abs/x.ldt": ldt(), "CON.ldt": ldt(),
                                      "Lämpchen.ldt": ldt(), "X.ldt": ldt(), "a\\b.ies": IES, "ctl\x01.ldt": ldt(),
                                      "x.ldt": ldt()},
                      ["dir/product.gldf_etc_evil.ldt", "dir/product.gldf_abs_x.ldt", "dir/product.gldf_CON.ldt",
                       "dir/product.gldf_Lämpchen.ldt", "dir/product.gldf_X.ldt", "dir/product.gldf_a_b.ies",
                       "dir/product.gldf_ctl_.ldt", "dir/product.gldf_x (2).ldt"]),
    "code page 437": (CP437, {"ldc/Leuchte_üö.ldt": ldt()}, ["dir/product.gldf_ldc_Leuchte_üö.ldt"]),
}


@pytest.mark.parametrize("case", READS)
def test_read_gldf_reads_each_member_as_read_does(case):
    data, members, paths = READS[case]
    read = candorix.read_gldf(data, "dir/product.gldf")
    assert [(m.name, m.path, m.source) for m in read] == [
        (name, path, f"dir/product.gldf/{name}") for name, path in zip(members, paths)]
    for member, raw in zip(read, members.values()):
        assert member.notes == []
        if raw in (ldt()[:-30], TYPE_B):
            assert not member.ok and isinstance(member.result, candorix.ReadError)
            assert member.result.code == (candorix.ErrorCode.ENDS_BEFORE if raw != TYPE_B
                                          else candorix.ErrorCode.NO_EULUMDAT_FORM)
            with pytest.raises(candorix.ReadError):
                member.outputs()
            continue
        expected = candorix.read(raw)
        assert member.ok and member.result == expected
        assert member.source_format == expected.source_format == member.result.source_format


@pytest.mark.parametrize("data, code", [(NOTHING, candorix.ErrorCode.NO_CONTAINER_MEMBERS),
                                        (container({}), candorix.ErrorCode.NO_CONTAINER_MEMBERS),
                                        (CUT, candorix.ErrorCode.NOT_ZIP_ARCHIVE),
                                        (b"", candorix.ErrorCode.NOT_ZIP_ARCHIVE),
                                        (ldt(), candorix.ErrorCode.NOT_ZIP_ARCHIVE),
                                        (BOMB, candorix.ErrorCode.CONTAINER_LIMIT),
                                        (CROWD, candorix.ErrorCode.CONTAINER_LIMIT)])
def test_read_gldf_refuses_a_container_whole(data, code):
    with pytest.raises(candorix.ReadError) as raised:
        candorix.read_gldf(data)
    assert raised.value.code == code and raised.value.reason


# Outputs of different members that would take one name (ignoring case):
# an .ies member holding EULUMDAT beside the .ldt of its name, and lamp-set
# numbers meeting another member's name in the later editions.
CLASHES = container({"ldc/A.LDT": ldt(), "ldc/a.ies": ldt(), "ldc/a.ldt": ldt(), "ldc/cut.ldt": ldt()[:-30],
                     "b.ldt": ldt(lamp_sets=2), "b_00.ldt": ldt(), "c.IES": IES, "c.ldt": ldt()})


@pytest.mark.parametrize("data", [GOOD, CLASHES], ids=["good", "clashes"])
@pytest.mark.parametrize("lm63", [1995, 2019])
def test_member_outputs_are_the_files_convert_file_writes(tmp_path, data, lm63):
    (tmp_path / "product.gldf").write_bytes(data)
    outcome = candorix.convert_files([tmp_path / "product.gldf"], lm63=lm63)[0]
    written = outcome if isinstance(outcome, list) else outcome.written
    outputs = [output for member in candorix.read_gldf(data, tmp_path / "product.gldf") if member.ok
               for output in member.outputs(lm63)]
    assert [name for name, _ in outputs] == [str(p) for p in written]
    for name, output in outputs:
        assert (tmp_path / name).read_bytes() == output
    if data is CLASHES:
        assert len({name.lower() for name, _ in outputs}) == len(outputs) == 8
