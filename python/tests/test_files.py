"""convert_file and python -m candorix against the program on a table of
cases: each runs in three folders set up alike (the program, the module, the
function), which must end up alike, with the same messages and status."""
import errno
import os
import pickle
import stat
import subprocess
import sys
import threading

import pytest

import candorix
from conftest import ldt, run_program


def lamp(data=None):
    def setup(folder):
        (folder / "lamp.ldt").write_bytes(ldt() if data is None else data)
        return ["lamp.ldt"]
    return setup


def then(first, extra):
    def setup(folder):
        arguments = first(folder)
        extra(folder)
        return arguments
    return setup


def old_output(folder):
    (folder / "lamp.ies").write_bytes(b"old contents\r\n")
    os.chmod(folder / "lamp.ies", 0o640)


def in_subfolder(folder):
    (folder / "sub dir").mkdir()
    (folder / "sub dir" / "l\xe9mp.ldt".encode("latin-1").decode("utf-8", "surrogateescape")).write_bytes(
        ldt(lamp_sets=2))
    return [os.fsdecode(b"sub dir/l\xe9mp.ldt")]


CASES = {
    "one lamp set": lamp(),
    "three lamp sets": lamp(ldt(lamp_sets=3)),
    "refused input": lamp(ldt()[:-30]),
    "missing input": lambda folder: ["lamp.ldt"],
    "directory as input": lambda folder: (folder / "lamp.ldt").mkdir() or ["lamp.ldt"],
    "FIFO as input": lambda folder: os.mkfifo(folder / "lamp.ldt") or ["lamp.ldt"],
    "old output replaced whole, mode kept": then(lamp(), old_output),
    "output is a FIFO": then(lamp(), lambda folder: os.mkfifo(folder / "lamp.ies")),
    "output is a directory": then(lamp(), lambda folder: (folder / "lamp.ies").mkdir()),
    "output links to the input": then(lamp(), lambda folder: os.symlink("lamp.ldt", folder / "lamp.ies")),
    "output link followed": then(lamp(), lambda folder: (folder / "t.ies").write_bytes(b"x") or
                                 os.symlink("t.ies", folder / "lamp.ies")),
    "second of three outputs fails": then(lamp(ldt(lamp_sets=3)), lambda folder: (folder / "lamp.i01").mkdir()),
    "non-UTF-8 name in a folder with a blank": in_subfolder,
}
USAGE = {"no argument": [], "-?": ["-?"], "--": ["--"], "-? after a file": ["a.ldt", "-?"],
         "--help": ["--help"], "--version": ["--version"]}


def snapshot(folder):
    """Every entry below `folder`: kind, mode and contents or link target."""
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            key = os.path.relpath(path, folder)
            if stat.S_ISLNK(info.st_mode):
                entries[key] = ("link", os.readlink(path))
            elif stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    entries[key] = ("file", stat.S_IMODE(info.st_mode), f.read())
            else:
                entries[key] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode))
    return entries


def run_module(arguments, cwd):
    done = subprocess.run([sys.executable, "-m", "candorix", *arguments], cwd=cwd,
                          capture_output=True, timeout=30)
    return done.returncode, done.stdout, done.stderr


def run_function(argument, cwd, monkeypatch):
    """convert_file(argument) in `cwd`, in a thread so that a run that
    blocks fails the test instead of hanging it."""
    outcome = {}

    def work():
        try:
            outcome["written"] = candorix.convert_file(argument)
        except OSError as error:
            outcome["error"] = error

    monkeypatch.chdir(cwd)
    worker = threading.Thread(target=work, daemon=True)
    worker.start()
    worker.join(30)
    assert not worker.is_alive(), "convert_file blocked"
    return outcome


def messages_of(argument, outcome):
    """The program's standard output and error for what convert_file did."""
    error = outcome.get("error")
    written = outcome["written"] if error is None else error.written
    out = b"".join(b"IESNA file %s written\n" % os.fsencode(p) for p in written)
    if error is None:
        return 0, out, b""
    assert isinstance(error, (candorix.InputError, candorix.OutputError)) and error.strerror == error.reason
    what = b"Could not read file " if isinstance(error, candorix.InputError) else b"Could not write IESNA file "
    where = os.fsencode(error.filename)
    if isinstance(error, candorix.InputError) and error.line:
        where += b":%d" % error.line
    return 1, out + what + os.fsencode(error.filename) + b"\n", \
        b"candorix: " + where + b": " + error.reason.encode() + b"\n"


@pytest.mark.parametrize("case", CASES)
def test_like_program(program, tmp_path, monkeypatch, case):
    folders = [tmp_path / side for side in ("program", "module", "function")]
    for folder in folders:
        folder.mkdir()
        arguments = CASES[case](folder)
    before = snapshot(folders[0])
    expected = run_program(program, arguments, folders[0])
    assert run_module(arguments, folders[1]) == expected
    assert messages_of(arguments[0], run_function(arguments[0], folders[2], monkeypatch)) == expected
    after = snapshot(folders[0])
    assert snapshot(folders[1]) == after and snapshot(folders[2]) == after
    # Every case changes the folder exactly when the program says it wrote.
    assert (after != before) == (b" written\n" in expected[1])


@pytest.mark.parametrize("case", USAGE)
def test_usage_like_program(program, tmp_path, case):
    expected = run_program(program, USAGE[case], tmp_path)
    assert expected[0] == 0 and (expected[1] + expected[2]).startswith((b"CANDORIX - ", b"Usage: ", b"candorix "))
    assert run_module(USAGE[case], tmp_path) == expected


def test_several_files_like_program(program, tmp_path):
    """python -m candorix with several files, one failing, --lm63 and "--"."""
    arguments = ["one.ldt", "--lm63", "2019", "short.ldt", "--", "-?", "three.ldt"]
    folders = [tmp_path / side for side in ("program", "module")]
    for folder in folders:
        folder.mkdir()
        (folder / "one.ldt").write_bytes(ldt())
        (folder / "short.ldt").write_bytes(ldt()[:-30])
        (folder / "three.ldt").write_bytes(ldt(lamp_sets=3))
    expected = run_program(program, arguments, folders[0])
    assert expected[0] == 1 and expected[1].count(b" written\n") == 4
    assert b"Could not read file -?\n" in expected[1] and b"three_02.ies written\n" in expected[1]
    assert run_module(arguments, folders[1]) == expected
    assert snapshot(folders[0]) == snapshot(folders[1])


def test_errors_are_the_usual_os_errors(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        candorix.convert_file(tmp_path / "missing.ldt")
    assert isinstance(missing.value, candorix.InputError)
    assert missing.value.code == candorix.ErrorCode.SYSTEM and missing.value.written == []
    (tmp_path / "lamp.ldt").write_bytes(ldt()[:-30])
    with pytest.raises(candorix.InputError) as refused:
        candorix.convert_file(tmp_path / "lamp.ldt")
    assert refused.value.code == candorix.ErrorCode.ENDS_BEFORE and refused.value.errno is None
    assert str(refused.value) == f"{tmp_path / 'lamp.ldt'}:{refused.value.line}: {refused.value.reason}"


def foreign_link(folder):
    """Another user's link to the input in a sticky folder everyone may write
    (root only: the link is given to uid 65534)."""
    if os.geteuid() != 0:
        pytest.skip("needs root to give a link to another user")
    (folder / "real.ldt").write_bytes(ldt())
    shared = folder / "shared"
    shared.mkdir()
    shared.chmod(0o1777)
    os.symlink("../real.ldt", shared / "lamp.ldt")
    os.lchown(shared / "lamp.ldt", 65534, 65534)


# Each kind of failure as Python shows it: the class, the read's code for an
# input, the system's error number where the system refused.
FAILURES = {
    "another user's link as input": (foreign_link, "shared/lamp.ldt", PermissionError,
                                      candorix.ErrorCode.SYSTEM, errno.EACCES),
    "missing input": (lambda folder: None, "lamp.ldt", FileNotFoundError,
                      candorix.ErrorCode.SYSTEM, errno.ENOENT),
    "directory as input": (lambda folder: (folder / "lamp.ldt").mkdir(), "lamp.ldt",
                           candorix.InputError, candorix.ErrorCode.NOT_REGULAR_FILE, None),
    "FIFO as input": (lambda folder: os.mkfifo(folder / "lamp.ldt"), "lamp.ldt",
                      candorix.InputError, candorix.ErrorCode.NOT_REGULAR_FILE, None),
    "refused bytes": (lambda folder: (folder / "lamp.ldt").write_bytes(b"Maker\r\n1\r\n"), "lamp.ldt",
                      candorix.InputError, candorix.ErrorCode.ENDS_BEFORE, None),
    "output is a directory": (lambda folder: lamp()(folder) and (folder / "lamp.ies").mkdir(),
                              "lamp.ldt", candorix.OutputError, None, None),
    "output links to a missing file": (lambda folder: lamp()(folder) and
                                       os.symlink("nowhere", folder / "lamp.ies"),
                                       "lamp.ldt", candorix.OutputError, None, None),
    "output is the input": (lambda folder: (folder / "lamp.ies").write_bytes(ldt()), "lamp.ies",
                            candorix.OutputError, None, None),
    "output name too long": (lambda folder: (folder / ("n" * 252 + ".l")).write_bytes(ldt()),
                             "n" * 252 + ".l", candorix.OutputError, None, errno.ENAMETOOLONG),
}


@pytest.mark.parametrize("case", FAILURES)
def test_each_failure_has_its_class_and_codes(tmp_path, case):
    setup, name, kind, code, number = FAILURES[case]
    setup(tmp_path)
    with pytest.raises(kind) as raised:
        candorix.convert_file(tmp_path / name)
    error = raised.value
    input_failure = code is not None
    assert isinstance(error, candorix.InputError if input_failure else candorix.OutputError)
    if input_failure:
        assert error.code == code
    assert error.errno == number


def test_convert_files_gives_each_outcome_in_order(tmp_path):
    (tmp_path / "good.ldt").write_bytes(ldt(lamp_sets=2))
    (tmp_path / "short.ldt").write_bytes(ldt()[:-30])
    (tmp_path / "sub").mkdir()
    (tmp_path / "sub" / "one.ldt").write_bytes(ldt())
    paths = [tmp_path / "good.ldt", tmp_path / "missing.ldt", tmp_path / "short.ldt",
             str(tmp_path / "sub" / "one.ldt")]
    good, missing, short, one = candorix.convert_files(iter(paths))
    assert good == [tmp_path / "good.i00", tmp_path / "good.i01"]
    assert isinstance(missing, FileNotFoundError) and missing.filename == str(tmp_path / "missing.ldt")
    assert isinstance(short, candorix.InputError) and short.code == candorix.ErrorCode.ENDS_BEFORE
    assert one == [tmp_path / "sub" / "one.ies"]
    assert candorix.convert_files([]) == []


def test_errors_survive_pickling(tmp_path):
    """As when a worker process (multiprocessing, dask) sends them back."""
    (tmp_path / "short.ldt").write_bytes(ldt()[:-30])
    (tmp_path / "lamp.ldt").write_bytes(ldt())
    (tmp_path / "lamp.ies").mkdir()
    errors = candorix.convert_files([tmp_path / "missing.ldt", tmp_path / "short.ldt", tmp_path / "lamp.ldt"])
    with pytest.raises(candorix.ReadError) as read_error:
        candorix.read(b"")
    errors.append(read_error.value)
    for error in errors:
        copy = pickle.loads(pickle.dumps(error))
        assert type(copy) is type(error) and str(copy) == str(error)
        assert vars(copy) == vars(error) and copy.args == error.args
    assert isinstance(pickle.loads(pickle.dumps(errors[0])), FileNotFoundError)


@pytest.mark.parametrize("one_path", ["lamp.ldt", b"lamp.ldt", bytearray(b"lamp.ldt")] +
                         [__import__("pathlib").Path("lamp.ldt")])
def test_convert_files_refuses_one_path(tmp_path, monkeypatch, one_path):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "lamp.ldt").write_bytes(ldt())
    with pytest.raises(TypeError, match=r"convert_files takes an iterable of paths, not one path \(\w+\): "
                                        r"convert_file\(path\) or convert_files\(\[path\]\)"):
        candorix.convert_files(one_path)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["lamp.ldt"]


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="no /dev/full")
@pytest.mark.parametrize("request_", ["--help", "--version"])
def test_module_help_that_standard_output_cannot_take_fails(program, tmp_path, request_):
    for command in ([str(program)], [sys.executable, "-m", "candorix"]):
        with open("/dev/full", "wb") as full:
            done = subprocess.run([*command, request_], cwd=tmp_path, stdout=full, stderr=subprocess.PIPE,
                                  timeout=30)
        assert (done.returncode, done.stderr) == (1, b"candorix: standard output: No space left on device\n")
