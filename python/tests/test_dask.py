"""candorix.dask.convert_collection on a LocalCluster with worker processes,
against the program: the same outputs byte for byte and the same refusals,
row by row in input order, also when a worker is killed in the middle of a
collection."""
import os
import re
import shutil
import signal
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

distributed = pytest.importorskip("distributed")
dask_bag = pytest.importorskip("dask.bag")

import candorix.dask  # noqa: E402
from conftest import corpus_files, ldt, run_program  # noqa: E402

REASON_LINE = re.compile(r"^candorix: (.*?)(?::(\d+))?: (.*)\n$", re.S)
COPIES = 50


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        yield client


def program_row(program, path):
    """The row the program's messages give for `path`: (input, ok, reason,
    line, outputs written)."""
    status, out, err = run_program(program, [str(path)], Path(path).parent)
    lines = out.decode().splitlines()
    written = [m.group(1) for m in map(re.compile(r"IESNA file (.*) written$").match, lines) if m]
    if status == 0:
        assert err == b"" and len(written) == len(lines), (path, out, err)
        return (str(path), True, "", 0, written)
    found = REASON_LINE.match(err.decode())
    assert status == 1 and found and len(lines) == len(written) + 1, (path, out, err)
    return (str(path), False, found.group(3), int(found.group(2) or 0), written)


def rows(table):
    return list(table.itertuples(index=False, name=None))


def collection_sources(folder):
    """The corpus beside the repository, or without it a few files made here,
    good and bad."""
    found = corpus_files()
    if found:
        return found
    folder.mkdir()
    made = {"one.ldt": ldt(), "two.ldt": ldt(lamp_sets=2), "sym4.ldt": ldt(symmetry=4, c_planes=8),
            "cut.ldt": ldt()[:-40], "empty.ldt": b""}
    for name, data in made.items():
        (folder / name).write_bytes(data)
    return sorted(folder.iterdir())


def check_tree(tree, inputs, reference, temporary_allowed=False):
    """Every file under `tree` is an input or an output holding exactly the
    program's bytes (kept under `reference`, a mirror of `tree`); a worker
    killed outright may leave a hidden temporary file, never anything else."""
    inputs = {str(p) for p in inputs}
    temporary = 0
    for folder, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(folder, name)
            if path in inputs:
                continue
            if temporary_allowed and name.startswith(".") and name.endswith(".tmp"):
                temporary += 1
                continue
            kept = reference / os.path.relpath(path, tree)
            assert kept.is_file(), f"{path}: not an output of the program"
            assert Path(path).read_bytes() == kept.read_bytes(), f"{path}: not the program's bytes"
    outputs = sum(len(names) for _, _, names in os.walk(reference))
    assert sum(len(names) for _, _, names in os.walk(tree)) == len(inputs) + outputs + temporary
    return temporary


def test_collection_like_program_also_with_a_worker_killed(client, program, tmp_path):
    tree, reference = tmp_path / "tree", tmp_path / "reference"
    sources = collection_sources(tmp_path / "sources")
    inputs = []
    for copy in range(COPIES):
        (tree / f"copy{copy:02}").mkdir(parents=True)
        inputs += [Path(shutil.copy(s, tree / f"copy{copy:02}")) for s in sources]
    with ThreadPoolExecutor(8) as pool:
        expected = list(pool.map(lambda path: program_row(program, path), inputs))
    # The program's outputs move aside: the collection writes them again.
    for row in expected:
        for output in row[4]:
            kept = reference / os.path.relpath(output, tree)
            kept.parent.mkdir(parents=True, exist_ok=True)
            os.rename(output, kept)
    assert any(not row[1] for row in expected) and any(len(row[4]) > 1 for row in expected)

    table = candorix.dask.convert_collection(inputs, client, batch_size=32)
    assert list(table.columns) == ["input", "ok", "reason", "line", "outputs"]
    assert rows(table) == expected
    check_tree(tree, inputs, reference)

    # Again over outputs that hold other bytes, and one worker killed once a
    # third of the collection is done: its batches run again elsewhere.
    outputs = [Path(output) for row in expected for output in row[4]]
    for output in outputs:
        output.write_bytes(b"old\r\n")
    pids = client.run(os.getpid)
    result = {}

    def convert():
        try:
            result["table"] = candorix.dask.convert_collection(inputs, client, batch_size=32)
        except Exception as error:  # shown by the assertion below
            result["error"] = error
    runner = threading.Thread(target=convert)
    runner.start()
    deadline = time.monotonic() + 120
    while outputs[len(outputs) // 3].read_bytes() == b"old\r\n" and time.monotonic() < deadline:
        time.sleep(0.005)
    busy = [worker for worker, keys in client.processing().items() if keys]
    assert busy, "no worker had a batch when a third was done"
    os.kill(pids[busy[0]], signal.SIGKILL)
    assert outputs[-1].read_bytes() == b"old\r\n", "the collection was done before the kill"
    runner.join(240)
    assert not runner.is_alive() and "error" not in result, result.get("error")
    assert rows(result["table"]) == expected
    assert pids[busy[0]] not in client.run(os.getpid).values()
    left = check_tree(tree, inputs, reference, temporary_allowed=True)
    print(f"{len(inputs)} files, worker {busy[0]} killed, {left} temporary files left by it")


def test_refusals_in_order_as_a_list_or_a_bag(client, program, tmp_path):
    (tmp_path / "one.ldt").write_bytes(ldt())
    (tmp_path / "cut.ldt").write_bytes(ldt()[:-40])
    (tmp_path / "two.ldt").write_bytes(ldt(lamp_sets=2))
    (tmp_path / "folder.ldt").mkdir()
    (tmp_path / "blocked.ldt").write_bytes(ldt(lamp_sets=2))
    (tmp_path / "blocked.i01").mkdir()  # the second output can't be written
    names = ["one.ldt", "cut.ldt", "missing.ldt", "two.ldt", "folder.ldt", "blocked.ldt", "empty.ldt"]
    (tmp_path / "empty.ldt").write_bytes(b"")
    inputs = [tmp_path / name for name in names]
    expected = [program_row(program, path) for path in inputs]
    assert [row[1] for row in expected] == [True, False, False, True, False, False, False]
    written = {}
    for row in expected:
        for output in row[4]:
            written[output] = Path(output).read_bytes()
            os.unlink(output)

    # The current client, the paths as a generator of Path objects.
    table = candorix.dask.convert_collection(p for p in inputs)
    assert rows(table) == expected
    assert {output: Path(output).read_bytes() for row in expected for output in row[4]} == written
    assert table.dtypes["ok"] == bool and table.dtypes["line"] == "int64"

    bag = dask_bag.from_sequence([str(p) for p in inputs], npartitions=3)
    assert rows(candorix.dask.convert_collection(bag, client)) == expected


def test_containers_are_inputs_of_their_own(client, tmp_path):
    """A GLDF container converts every member it can; one whose members
    did not all convert says which, one refused whole says why."""
    from test_gldf import CUT, GOOD, PARTLY
    for name, data in (("good.gldf", GOOD), ("partly.gldf", PARTLY), ("cut.gldf", CUT)):
        (tmp_path / name).write_bytes(data)
    inputs = [tmp_path / name for name in ("good.gldf", "partly.gldf", "cut.gldf")]
    good, partly, cut = rows(candorix.dask.convert_collection(inputs, client))
    assert good == (str(inputs[0]), True, "", 0, [str(tmp_path / f"good.gldf_{name}") for name in (
        "ies_B.ldt", "ldc_a.i00", "ldc_a.i01", "ldc_a.i02")])
    assert partly[:2] == (str(inputs[1]), False) and partly[3:] == (
        0, [str(tmp_path / "partly.gldf_ies_good.ldt"), str(tmp_path / "partly.gldf_ldc_good.ies")])
    typeb, short = (f"{tmp_path}/partly.gldf/ies/typeb.ies:6: ", f"{tmp_path}/partly.gldf/ldc/cut.ldt:")
    assert re.fullmatch(f"2 of 4 members could not be converted: {re.escape(typeb)}.+; {re.escape(short)}\\d+: .+",
                        partly[2]), partly[2]
    assert cut[1:] == (False, cut[2], 0, []) and cut[2].startswith("not a readable zip archive")
    for output in good[4] + partly[4]:
        assert candorix.read(Path(output).read_bytes())
