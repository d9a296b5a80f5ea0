"""Shared fixtures: the native program the package is compared with, the
published corpus, and small EULUMDAT and LM-63 files made to measure.

The program is found through CANDORIX_PROGRAM or --candorix-program
(default: build/release/app/candorix of this repository), the record dump
through CANDORIX_RECORD_DUMP, the corpus through
CANDORIX_CORPUS (default: ../shared/corpus/ldt beside the repository) and
its LM-63 half through CANDORIX_CORPUS_IES (default: ../shared/corpus/ies)."""
import os
import shutil
import subprocess
from pathlib import Path

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]


def pytest_addoption(parser):
    parser.addoption("--candorix-program", help="the candorix program to compare with")


@pytest.fixture(scope="session")
def program(pytestconfig):
    path = (pytestconfig.getoption("--candorix-program") or os.environ.get("CANDORIX_PROGRAM")
            or REPOSITORY / "build/release/app/candorix")
    path = Path(path).resolve()
    if not os.access(path, os.X_OK):
        pytest.fail(f"no candorix program at {path}: build it (cmake --preset release && "
                    "cmake --build --preset release) or set CANDORIX_PROGRAM")
    return path


def corpus_files():
    folder = Path(os.environ.get("CANDORIX_CORPUS", REPOSITORY.parent / "shared/corpus/ldt"))
    return sorted(folder.glob("*")) if folder.is_dir() else []


def corpus_ies_files():
    """The corpus's LM-63 half: CANDORIX_CORPUS_IES (default: ../shared/corpus/ies)."""
    folder = Path(os.environ.get("CANDORIX_CORPUS_IES", REPOSITORY.parent / "shared/corpus/ies"))
    return sorted(folder.glob("*")) if folder.is_dir() else []


@pytest.fixture(scope="session")
def record_dump():
    """A program that prints the core's record of each file it is given: the
    build's record_dump (CANDORIX_RECORD_DUMP, default build/release/tests/record_dump
    of this repository), made from python/tests/record_dump.cc and the core's target."""
    path = Path(os.environ.get("CANDORIX_RECORD_DUMP") or REPOSITORY / "build/release/tests/record_dump").resolve()
    if not os.access(path, os.X_OK):
        pytest.fail(f"no record_dump at {path}: build it (cmake --preset release && cmake --build "
                    "--preset release --target record_dump) or set CANDORIX_RECORD_DUMP")
    return path


def run_program(program, arguments, cwd, timeout=30):
    """(status, stdout, stderr) of `program arguments...` in `cwd`."""
    done = subprocess.run([str(program), *arguments], cwd=cwd, capture_output=True, timeout=timeout)
    return done.returncode, done.stdout, done.stderr


def ldt(*, symmetry=0, c_planes=4, gammas=3, lamp_sets=1, name="Test luminaire",
        lamp_type="LED 10W", flux="1000", end="\r\n"):
    """A small valid EULUMDAT file: `c_planes` C-planes 90 degrees apart
    (those the symmetry stores have intensities) and `gammas` gamma angles."""
    stored = {0: c_planes, 1: 1, 2: c_planes // 2 + 1, 3: c_planes // 2 + 1, 4: c_planes // 4 + 1}[symmetry]
    lines = ["Candorix tests", "1", str(symmetry), str(c_planes), str(360 // max(c_planes, 1)),
             str(gammas), "90", "R-1", name, "N-1", "test.ldt", "2026-12-24",
             "600", "300", "80", "580", "280", "0", "0", "0", "0",
             "100", "85.5", "1.0", "0", str(lamp_sets)]
    for i in range(lamp_sets):
        lines += [str(i + 1), lamp_type, flux, "3000K", "80", str(10 + i)]
    lines += [f"0.{i}" for i in range(10)]
    lines += [str(c * 360 // max(c_planes, 1)) for c in range(c_planes)]
    lines += [str(g * 180 // max(gammas - 1, 1)) for g in range(gammas)]
    lines += [f"{100 + 10 * p + g}.5" for p in range(stored) for g in range(gammas)]
    return (end.join(lines) + end).encode("latin-1")


# A small LM-63-2002 file that converts into EULUMDAT.
IES = (b"IESNA:LM-63-2002\r\n[TEST] T-1\r\n[MANUFAC] Maker\r\n[LUMINAIRE] Downlight\r\n"
       b"TILT=NONE\r\n1 1000 1 3 1 1 2 0.1 0.2 0\r\n1 1 10\r\n0 45 90\r\n0\r\n100 50 0\r\n")


@pytest.fixture
def copy_into(tmp_path):
    """copy_into(source, folder) copies the file into tmp_path/folder."""
    def copy(source, folder):
        target = tmp_path / folder
        target.mkdir(exist_ok=True)
        return Path(shutil.copy(source, target))
    return copy
