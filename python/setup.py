"""Builds candorix._native from the repository's own sources: the core
(src/), the command line's driver and file layer (app/, platform/) and the
module (ext/).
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
    if not os.path.isfile(os.path.join(root, "include", "candorix", "luminaire_data.h")):
        raise RuntimeError("the candorix package builds inside the Candorix source tree (as its "
                           "python/ folder), from the sources beside it; build the wheel there "
                           "(python3 -m build --no-isolation --wheel ./python), not from an sdist")
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*candorix\s+VERSION\s+([0-9][0-9.]*)", f.read())
    if not found:
        raise RuntimeError("no project(candorix VERSION ...) in " + os.path.join(root, "CMakeLists.txt"))
    return found.group(1)


# The folders compiled in: the core, the command line's driver and, where
# the tree has one, the platform layer its file code lives in.
FOLDERS = [f for f in ("src", "app", "platform") if os.path.isdir(os.path.join(root, f))]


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


def generated_include(version):
    # include/candorix/version.h, which CMake makes from cmake/version.h.in,
    # made here the same way for the module's own build.
    major, minor, patch = (version.split(".") + ["0", "0"])[:3]
    with open(os.path.join(root, "cmake", "version.h.in"), encoding="utf-8") as f:
        text = f.read()
    for name, value in (("MAJOR", major), ("MINOR", minor), ("PATCH", patch)):
        text = text.replace("@PROJECT_VERSION_" + name + "@", value)
    folder = os.path.join(here, "build", "generated")
    os.makedirs(os.path.join(folder, "candorix"), exist_ok=True)
    target = os.path.join(folder, "candorix", "version.h")
    if not os.path.isfile(target) or open(target, encoding="utf-8").read() != text:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
    return os.path.relpath(folder, here)


VERSION = project_version()

ParallelCompile("CANDORIX_BUILD_JOBS", default=4).install()

setup(
    version=VERSION,
    ext_modules=[
        Pybind11Extension(
            "candorix._native",
            ["ext/module.cc"] + [s for f in FOLDERS for s in sources(f)],
            include_dirs=[generated_include(VERSION), repository("include")] + [repository(f) for f in FOLDERS],
            cxx_std=20,
        )
    ],
)
