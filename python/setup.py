"""The extension stoichiometry._core, built by this repository's CMake
build: the library, the report layer and python/module.cpp, compiled as the
tests compile them (Release, -ffp-contract=off), for the interpreter that
runs this build.

From the repository (pip install ./python, pip wheel ./python) the C++ tree
is the folder above this one; an sdist carries the part of it the module
needs in cpp/, so that it builds anywhere, offline.
"""

import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE / "cpp" if (HERE / "cpp" / "CMakeLists.txt").is_file() else HERE.parent

# What the module's build reads of the tree: the library, the report layer,
# the page's C++ (which the top CMakeLists.txt always adds) and this folder.
TREE = [
    "CMakeLists.txt",
    "element.cpp",
    "element.h",
    "integer_maker.cpp",
    "integer_maker.h",
    "main.cpp",
    "cmake/*",
    "include/stoichiometry/*.h",
    "lib/*",
    "report/CMakeLists.txt",
    "report/*.cpp",
    "report/*.h",
    "report/include/stoichiometry/*.h",
    "web/CMakeLists.txt",
    "web/page.cpp",
    "web/page.h",
    "python/CMakeLists.txt",
    "python/module.cpp",
    "python/record.cpp",
    "python/record.h",
    "python/stoichiometry/*",
]


def version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"^\s*VERSION\s+([0-9.]+)", text, re.M).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        # A build folder for each interpreter: CMake keeps the Python it
        # found in its cache, and two interpreters of one version share
        # setuptools' folder.
        interpreter = hashlib.sha1(f"{sys.executable} {sys.version}".encode()).hexdigest()[:12]
        build = pathlib.Path(self.build_temp).resolve() / f"cmake-{interpreter}"
        configure = [
            "cmake",
            "-S",
            str(ROOT),
            "-B",
            str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DSTOICHIOMETRY_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DBUILD_TESTING=OFF",
            "-DSTOICHIOMETRY_CLI=OFF",
            "-DSTOICHIOMETRY_BENCHMARKS=OFF",
            "-DSTOICHIOMETRY_INSTALL=OFF",
        ]
        subprocess.run(configure, check=True)
        # As many compilers as cores, as the README's build, unless told.
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(
            ["cmake", "--build", str(build), "--target", "stoichiometry_python", "--parallel", jobs],
            check=True,
        )
        built = next((build / "python" / "stoichiometry").glob("_core*"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


class TreeSdist(sdist):
    """The sdist with the C++ tree in cpp/."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        for pattern in TREE:
            matched = [path for path in sorted(ROOT.glob(pattern)) if path.is_file()]
            if not matched:
                raise RuntimeError(f"the sdist needs {pattern}, which {ROOT} lacks")
            for path in matched:
                if "__pycache__" in path.parts:
                    continue
                target = pathlib.Path(base_dir, "cpp", path.relative_to(ROOT))
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(path, target)


setup(
    version=version(),
    ext_modules=[Extension("stoichiometry._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "sdist": TreeSdist},
)
