"""Files per second of whole collections: candorix.dask.convert_collection on
a LocalCluster with 1, 2, 4, ... worker processes against the xargs recipe
of docs/command-line.md with as many processes, and against convert_file in
a loop in one process (the per-core rate), and the same conversions in memory (the CPU's
share, without the file system). Then, with every worker: the batch size (the
start-up per task) and one directory against many (the directory's lock when
outputs are replaced).

    /usr/bin/python3 bench/scale.py --program build/release/app/candorix \\
        --fixture build/bench/bench/fixtures/typical.ldt

Needs the Python package built in place (python/src) and Debian's
python3-dask and python3-distributed. The timed runs replace outputs that
exist (the first, untimed run writes them), but for those marked "new
outputs", whose outputs are removed before (untimed); each timed run starts
once the file system has written everything back (sync, untimed). Prints one line per
measurement and the load averages seen."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python" / "src"))

import candorix  # noqa: E402
import candorix.dask  # noqa: E402
import distributed  # noqa: E402


def collection(root, fixture, files, per_folder):
    paths = []
    for i in range(files):
        folder = root / f"d{i // per_folder:04}"
        if i % per_folder == 0:
            folder.mkdir(parents=True)
        paths.append(str(shutil.copy(fixture, folder / f"f{i:07}.ldt")))
    return paths


def rate(files, run):
    start = time.perf_counter()
    run()
    return files / (time.perf_counter() - start)


def load():
    return "load %.1f" % os.getloadavg()[0]


def synced(run):
    """`run`, to be timed once the file system has written back everything
    (untimed): replacing an output whose blocks are not allocated yet costs
    less than replacing one on the disk, as old outputs are."""
    run.prepare = os.sync
    return run


def fresh(paths, run):
    """`run`, to be timed after its outputs are removed and that is written
    back (untimed)."""
    def prepare():
        for path in paths:
            os.unlink(path[:-4] + ".ies")
        os.sync()
    run.prepare = prepare
    return run


def in_memory(data, count):
    """Converts `data` `count` times without touching a file: the CPU's
    share of a conversion."""
    for _ in range(count):
        candorix.convert(data, "lamp.ldt")


def in_process(paths):
    for path in paths:
        candorix.convert_file(path)


def xargs(program, root, workers):
    # The recipe of docs/command-line.md, word for word but for the program's path.
    command = (f"find {root} -iname '*.ldt' -print0 | xargs -0 -n 64 -P {workers} "
               f"sh -c 'for f; do {program} \"$f\"; done' sh >/dev/null")
    subprocess.run(command, shell=True, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--workers", default=",".join(str(w) for w in worker_counts(os.cpu_count())))
    parser.add_argument("--batch", type=int, default=512)
    parser.add_argument("--sweep", default="1,8,64,256", help="the other batch sizes, with every worker")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--root", help="the directory to work in (default: the system's temporary one)")
    args = parser.parse_args()
    program = str(Path(args.program).resolve())
    workers = [int(w) for w in args.workers.split(",")]
    work = Path(tempfile.mkdtemp(prefix="candorix-scale-", dir=args.root))
    files = args.files
    data = Path(args.fixture).read_bytes()
    try:
        spread = collection(work / "spread", args.fixture, files, 500)
        single = collection(work / "single", args.fixture, files, files)
        # The outputs exist from here on.
        in_process(spread)
        in_process(single)
        print(f"{files} copies of {args.fixture} in {work}, 500 per folder, {os.cpu_count()} cores; "
              f"each figure the median of {args.rounds} rounds, the kinds of run taking turns in each")
        for count in workers:
            with distributed.LocalCluster(n_workers=count, threads_per_worker=1, processes=True,
                                          dashboard_address=None) as cluster, \
                    distributed.Client(cluster) as client:
                runs = {
                    "in process, one core": synced(lambda: in_process(spread)),
                    "in process, one core, new outputs": fresh(spread, lambda: in_process(spread)),
                    f"xargs -P {count}": synced(lambda: xargs(program, work / "spread", count)),
                    f"dask, batches of {args.batch}": synced(lambda: candorix.dask.convert_collection(
                        spread, client, batch_size=args.batch)),
                    f"dask, batches of {args.batch}, new outputs": fresh(
                        spread, lambda: candorix.dask.convert_collection(spread, client, batch_size=args.batch)),
                    "in process, one core, in memory": lambda: in_memory(data, files),
                    f"dask, batches of {args.batch}, in memory": lambda: client.gather(client.map(
                        in_memory, [data] * (files // args.batch), [args.batch] * (files // args.batch),
                        pure=False)),
                }
                if count == workers[-1]:
                    for batch in (int(b) for b in args.sweep.split(",")):
                        runs[f"dask, batches of {batch}"] = synced(
                            lambda batch=batch: candorix.dask.convert_collection(spread, client, batch_size=batch))
                    runs["dask, batches of 64, new outputs"] = fresh(
                        spread, lambda: candorix.dask.convert_collection(spread, client, batch_size=64))
                    runs[f"dask, batches of {args.batch}, all in one folder"] = synced(
                        lambda: candorix.dask.convert_collection(single, client, batch_size=args.batch))
                candorix.dask.convert_collection(spread[:2000], client)  # the workers import the package
                rates = {name: [] for name in runs}
                loads = []
                for _ in range(args.rounds):
                    loads.append(os.getloadavg()[0])
                    for name, run in runs.items():
                        prepare = getattr(run, "prepare", None)
                        if prepare:
                            prepare()
                        rates[name].append(rate(files, run))
                median = {name: statistics.median(r) for name, r in rates.items()}
                per_core = median["in process, one core"]
                per_core_new = median["in process, one core, new outputs"]
                per_core_memory = median["in process, one core, in memory"]
                print(f"{count} workers (load average {min(loads):.1f} to {max(loads):.1f}):")
                for name, value in median.items():
                    efficiency = ""
                    if name.startswith("dask") or name.startswith("xargs"):
                        one = {"new outputs": per_core_new, "in memory": per_core_memory}.get(
                            name.rsplit(", ", 1)[-1], per_core)
                        efficiency = f", {value / (count * one):.0%} of {count} x one core in process"
                    print(f"  {name}: {value:,.0f} files/s{efficiency}")
                sys.stdout.flush()
    finally:
        shutil.rmtree(work)


def worker_counts(cores):
    counts, n = [], 1
    while n < cores:
        counts.append(n)
        n *= 2
    return counts + [cores]


if __name__ == "__main__":
    main()
