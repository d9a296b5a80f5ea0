"""Speed of the Python package, measured side by side in one run:

  read     candorix.read of the big fixture against the core's ParseEulumdat
           in the same process, paired round by round (ratio of the two)
  convert  candorix.convert of the typical fixture: files per second on one
           thread
  threads  in-memory work in 1 to 8 threads against one thread, paired round
           by round: convert and read of the typical fixture from bytes, a
           call per file, and convert_many and read_many on a share of the
           files per thread
  folder   a folder of 2,000 copies of the typical fixture converted with 8
           threads against 1, paired round by round: convert_file per file,
           and convert_files on a share of the folder per thread

The fixtures are bench/make_fixtures.cc's, built here with the system's C++
compiler unless --fixtures names a folder that holds them.

  python3 python/bench/bench.py [--fixtures DIR] [--rounds N] [--work DIR]
"""
import argparse
import gc
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import candorix
from candorix import _native

REPOSITORY = Path(__file__).resolve().parents[2]


def fixtures(folder):
    if folder is None:
        # Made in a folder of their own, read, and removed with it.
        with tempfile.TemporaryDirectory(prefix="candorix-fixtures-") as made:
            maker = Path(made) / "make_fixtures"
            subprocess.run([os.environ.get("CXX", "c++"), "-std=c++20", "-O2",
                            str(REPOSITORY / "bench/make_fixtures.cc"), "-o", str(maker)],
                           check=True)
            subprocess.run([str(maker), made], check=True)
            return fixtures(made)
    return {name: (Path(folder) / f"{name}.ldt").read_bytes() for name in ("typical", "big")}


def bench_read(big, rounds):
    repeat = 50
    for _ in range(repeat):  # warm up: the allocator, the caches, NumPy
        candorix.read(big)
    ratios, python, core = [], [], []
    for _ in range(3 * rounds):
        start = time.perf_counter()
        for _ in range(repeat):
            candorix.read(big)
        python.append((time.perf_counter() - start) / repeat)
        core.append(_native.time_parse(big, repeat) / repeat)
        ratios.append(python[-1] / core[-1])
    print(f"read big.ldt: candorix.read {statistics.median(python) * 1e6:.0f} us, "
          f"ParseEulumdat {statistics.median(core) * 1e6:.0f} us, "
          f"ratio median {statistics.median(ratios):.3f} (rounds: {min(ratios):.3f} to {max(ratios):.3f})")


def bench_convert(typical, rounds):
    repeat = 20000
    for _ in range(1000):
        candorix.convert(typical, "typical.ldt")
    rates = []
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(repeat):
            candorix.convert(typical, "typical.ldt")
        rates.append(repeat / (time.perf_counter() - start))
    print(f"convert typical.ldt on one thread: median {statistics.median(rates):,.0f} files/s "
          f"(rounds: {min(rates):,.0f} to {max(rates):,.0f})")


def bench_threads(typical, rounds):
    """Files per second of in-memory work on 4,000 typical files (one bytes
    object each, read beforehand) in N threads against the same work in one
    thread, for N from 1 to 8, the runs of a round side by side. Each thread
    takes a share of the files: a loop of calls, one per file, or one call
    for its whole share."""
    count = 4000
    datas = [bytes(typical) for _ in range(count)]

    def per_call(function):
        def run(pool, threads):
            return [r for part in pool.map(lambda part: [function(d) for d in part],
                                           [datas[i::threads] for i in range(threads)])
                    for r in part]
        return run

    def shares(function):
        def run(pool, threads):
            return [r for part in pool.map(function, [datas[i::threads] for i in range(threads)])
                    for r in part]
        return run

    ways = [
        ("convert, a call per file", per_call(lambda d: candorix.convert(d, "typical.ldt"))),
        ("read, a call per file", per_call(candorix.read)),
        ("convert_many, a share per thread", shares(lambda part: candorix.convert_many(part, "typical.ldt"))),
        ("read_many, a share per thread", shares(candorix.read_many)),
        # No Python objects at all, what the machine gives at the time: the
        # conversions of convert_many without them, a share per thread, the
        # GIL released.
        ("convert_many's work without the Python objects", lambda pool, threads: list(pool.map(
            lambda part: _native.time_convert(typical, len(part), candorix._options(1995)),
            [datas[i::threads] for i in range(threads)]))),
    ]
    # The cyclic collector off: the objects of one run must not be collected
    # in the time of another.
    gc.disable()
    try:
        for name, way in ways:
            thread_ratios(name, way, count, rounds)
    finally:
        gc.enable()


def thread_ratios(name, way, count, rounds):
    def timed(threads):
        with ThreadPoolExecutor(threads) as pool:
            list(pool.map(lambda _: None, range(threads)))  # the threads started
            start = time.perf_counter()
            way(pool, threads)
            return time.perf_counter() - start

    for _ in range(2):
        timed(1)
    ratios = {n: [] for n in range(1, 9)}
    ones = []
    for _ in range(rounds):
        for threads in range(1, 9):
            one = timed(1)
            ones.append(one)
            ratios[threads].append(one / timed(threads))
    rate = count / statistics.median(ones)
    print(f"{name}: 1 thread {rate:,.0f} files/s; N threads against 1, median (lowest round): " +
          ", ".join(f"{n}: {statistics.median(ratios[n]):.2f}x ({min(ratios[n]):.2f})"
                    for n in range(1, 9)))


def bench_folder(typical, rounds, work):
    """2,000 files in one folder, 8 threads against 1, in two ways: one
    convert_file call per file through the pool (the GIL changes hands twice
    per file), and each thread given a share of the folder through
    convert_files (the GIL released once per share), the latter once more
    with the outputs there already, and with the files in 8 folders, a
    thread's share in one: looking up a name that is not there yet (before
    creating it) waits for the kernel's lock of its folder, which every
    thread creating names there takes. The core alone, parsing
    in 8 threads against 1 with no file and no GIL, shows what the machine
    gives at the time."""
    count = 2000
    root = Path(tempfile.mkdtemp(prefix="candorix-folder-", dir=work))

    def per_file(pool, paths):
        return sum(len(w) for w in pool.map(candorix.convert_file, paths))

    def shares(pool, paths):
        threads = pool._max_workers
        return sum(len(w) for share in pool.map(candorix.convert_files,
                                                [paths[i::threads] for i in range(threads)])
                   for w in share)

    def one_run(way, threads, folders, replacing):
        folder = root / f"{way.__name__}{threads}"
        for f in range(folders):
            (folder / str(f)).mkdir(parents=True)
        # Lamp i in folder i % folders: each thread's share of the files
        # (i::threads) lies in one folder when there are as many as threads.
        paths = [folder / str(i % folders) / f"lamp{i:04}.ldt" for i in range(count)]
        for p in paths:
            p.write_bytes(typical)
        if replacing:
            candorix.convert_files(paths)
        with ThreadPoolExecutor(threads) as pool:
            start = time.perf_counter()
            written = way(pool, paths)
            elapsed = time.perf_counter() - start
        assert written == count
        shutil.rmtree(folder)
        return elapsed

    try:
        for way, folders, replacing in ((per_file, 1, False), (shares, 1, False), (shares, 1, True),
                                        (shares, 8, False)):
            ratios, one, eight = [], [], []
            for _ in range(rounds):
                one.append(one_run(way, 1, folders, replacing))
                eight.append(one_run(way, 8, folders, replacing))
                ratios.append(one[-1] / eight[-1])
            where = "one folder" if folders == 1 else f"{folders} folders"
            where += ", outputs replaced" if replacing else ""
            print(f"{count} files in {where} in {work or tempfile.gettempdir()}, {way.__name__}: "
                  f"1 thread {statistics.median(one) * 1e3:.0f} ms, 8 threads "
                  f"{statistics.median(eight) * 1e3:.0f} ms, speed-up median "
                  f"{statistics.median(ratios):.2f}x (rounds: {min(ratios):.2f} to {max(ratios):.2f})")
    finally:
        shutil.rmtree(root)
    ratios = []
    for _ in range(rounds):
        start = time.perf_counter()
        _native.time_parse(typical, 8 * 5000)
        alone = time.perf_counter() - start
        with ThreadPoolExecutor(8) as pool:
            start = time.perf_counter()
            list(pool.map(lambda _: _native.time_parse(typical, 5000), range(8)))
            ratios.append(alone / (time.perf_counter() - start))
    print(f"the core parsing typical.ldt, 8 threads against 1: speed-up median "
          f"{statistics.median(ratios):.2f}x (rounds: {min(ratios):.2f} to {max(ratios):.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--fixtures", type=Path)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--work", default="/dev/shm" if os.access("/dev/shm", os.W_OK) else None,
                        help="where the folder of files is made (default /dev/shm)")
    parser.add_argument("only", nargs="*", choices=["read", "convert", "threads", "folder", []], default=[])
    args = parser.parse_args()
    files = fixtures(args.fixtures)
    print(f"candorix {candorix.__version__}, Python {sys.version.split()[0]}, {os.cpu_count()} CPUs")
    if not args.only or "read" in args.only:
        bench_read(files["big"], args.rounds)
    if not args.only or "convert" in args.only:
        bench_convert(files["typical"], args.rounds)
    if not args.only or "threads" in args.only:
        bench_threads(files["typical"], args.rounds)
    if not args.only or "folder" in args.only:
        bench_folder(files["typical"], args.rounds, args.work)


if __name__ == "__main__":
    main()
