"""Builds candorix._native from the repository's own sources: the core
(src/), the command line's driver and file layer (app/) and the module (ext/).
The version is the one of project() in the repository's CMakeLists.txt."""
import glob
import os
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def repository(*parts):
    return os.path.relpath(os.path.join(root, *parts), here)


def project_version():
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*candorix\s+VERSION\s+([0-9][0-9.]*)", f.read())
    if not found:
        raise RuntimeError("no project(candorix VERSION ...) in " + os.path.join(root, "CMakeLists.txt"))
    return found.group(1)


def sources(folder):
    # Every POSIX source of the folder: not the Windows files, not the
    # fallback number conversions (the standard library has them here),
    # not the C interface or the program's own main().
    skipped = ("_windows.cc", "real_chars_fallback.cc", "c_api.cc", "main.cc")
    return sorted(
        repository(folder, os.path.basename(p))
        for p in glob.glob(os.path.join(root, folder, "*.cc"))
        if not p.endswith(skipped)
    )


ParallelCompile("CANDORIX_BUILD_JOBS", default=4).install()

setup(
    version=project_version(),
    ext_modules=[
        Pybind11Extension(
            "candorix._native",
            ["ext/module.cc"] + sources("src") + sources("app"),
            include_dirs=[repository("include"), repository("src"), repository("app")],
            cxx_std=20,
        )
    ],
)
