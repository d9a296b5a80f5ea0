"""Builds candorix._native with CMake from the repository's own targets
(python/CMakeLists.txt): the module, the core (src/), the platform layer
(platform/) and the command line's driver (driver/), with the project's
warnings and its generated version.h. CMAKE_ARGS adds arguments to the
configure step (for example -DCANDORIX_WERROR=ON), CANDORIX_BUILD_JOBS sets
the parallel jobs. The version is the one of project() in the repository's
CMakeLists.txt."""
import os
import re
import shlex
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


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


class CMakeBuild(build_ext):
    """Configures the repository with CMake and builds the module's target
    into the place setuptools packs it from."""

    def build_extension(self, ext):
        target = os.path.abspath(self.get_ext_fullpath(ext.name))
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        configure = [
            os.environ.get("CMAKE", "cmake"), "-S", root, "-B", build,
            "-DCMAKE_BUILD_TYPE=Release",
            "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
            "-DCANDORIX_PYTHON=ON",
            "-DCANDORIX_PYTHON_MODULE_DIR=" + os.path.dirname(target),
            "-DCANDORIX_PROGRAM=OFF",
            "-DCANDORIX_TESTS=OFF",
            "-DCANDORIX_INSTALL=OFF",
            "-DCANDORIX_CORPUS_DIR=",
            "-DPython_EXECUTABLE=" + sys.executable,
        ]
        try:
            import pybind11

            configure.append("-Dpybind11_DIR=" + pybind11.get_cmake_dir())
        except ImportError:  # CMake finds pybind11 itself
            pass
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        jobs = os.environ.get("CANDORIX_BUILD_JOBS") or str(os.cpu_count() or 1)
        subprocess.run(configure, check=True)
        subprocess.run([os.environ.get("CMAKE", "cmake"), "--build", build, "--target", "candorix_python",
                        "-j", jobs], check=True)
        if not os.path.isfile(target):
            raise RuntimeError(f"CMake built no {target}")


setup(
    version=project_version(),
    ext_modules=[Extension("candorix._native", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
