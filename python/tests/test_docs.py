"""The examples of docs/python.md run as shown and do what they say."""
import contextlib
import io
import re
import shutil

from conftest import REPOSITORY, ldt, run_program

EXAMPLES = re.findall(r"```python\n(.*?)```", (REPOSITORY / "docs/python.md").read_text(), re.S)


def run(code, folder, monkeypatch):
    monkeypatch.chdir(folder)
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(code, "docs/python.md", "exec"), {})
    return out.getvalue()


def test_three_examples(program, tmp_path, monkeypatch):
    assert len(EXAMPLES) == 3
    shutil.copy(REPOSITORY / "examples/linea1200.ldt", tmp_path / "lamp.ldt")
    assert run_program(program, ["lamp.ldt"], tmp_path)[0] == 0
    size = (tmp_path / "lamp.ies").stat().st_size
    (tmp_path / "lamp.ies").unlink()
    assert run(EXAMPLES[0], tmp_path, monkeypatch) == f"lamp.ies {size} bytes\n"
    assert not (tmp_path / "lamp.ies").exists()  # in memory only
    out = run(EXAMPLES[1], tmp_path, monkeypatch)
    assert out.startswith("Linea 1200 recessed linear luminaire") and out.endswith(" (7, 19)\n")
    try:
        import matplotlib  # noqa: F401
        assert (tmp_path / "lamp.png").read_bytes().startswith(b"\x89PNG")
    except ImportError:
        pass
    (tmp_path / "lamp.ldt").write_bytes(ldt()[:-30])
    assert run(EXAMPLES[0], tmp_path, monkeypatch) == \
        "lamp.ldt:58: the file ends before intensity 3 of C-plane 3 (ENDS_BEFORE)\n"
    folder = tmp_path / "photometry"
    folder.mkdir()
    for i in range(20):
        (folder / f"l{i:02}.ldt").write_bytes(ldt(lamp_sets=1 + i % 2) if i != 7 else b"")
    lines = run(EXAMPLES[2], tmp_path, monkeypatch).splitlines()
    assert len(lines) == 20
    assert "candorix: photometry/l07.ldt:1: the file ends before the company identification" in lines
    assert "photometry/l03.ldt -> l03.i00, l03.i01" in lines and "photometry/l04.ldt -> l04.ies" in lines
