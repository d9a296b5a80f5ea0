"""Whole collections of EULUMDAT, LM-63 and GLDF files converted on a Dask
cluster.

    from distributed import Client
    import candorix.dask

    client = Client("scheduler:8786")
    table = candorix.dask.convert_collection(paths)   # the current client

Each task converts a batch of files one after another with
:func:`candorix.convert_files`, in the worker's process, so every output is
written beside its input exactly as ``candorix FILE`` writes it: replacing its
name whole or not at all, never over the input. A GLDF container (any zip
archive) is one input: each of its EULUMDAT and LM-63 members is converted
as the program converts it. A worker holds the paths and results of the
batch it converts, and one file's data at a time (of a container, the
container and one member).

A task whose worker dies is run again by the scheduler (up to
``distributed.scheduler.allowed-failures`` times). Converting a file again
only replaces its outputs whole once more, so a rerun can't leave an output
half written; a worker killed outright can at worst leave a hidden
``.*.tmp`` file beside an output, never a damaged output.
"""
from __future__ import annotations

import itertools
import os
import pickle
import uuid
from typing import Any, Dict, Iterable, Iterator, List, Optional, Tuple

import pandas  # type: ignore[import]

import candorix

__all__ = ["COLUMNS", "convert_batch", "convert_collection"]

#: The columns of :func:`convert_collection`'s table, one row per input.
COLUMNS = ("input", "ok", "reason", "line", "outputs")

Row = Tuple[Any, bool, str, int, List[Any]]


def convert_batch(paths: Iterable[Any]) -> List[Row]:
    """Converts each file of ``paths`` as :func:`candorix.convert_file` does,
    all in one :func:`candorix.convert_files` call (the GIL released once for
    the batch), and returns one row per file: (input, ok, reason, line,
    outputs). A file that can't be converted gives ``ok=False`` with the
    program's reason and the line where reading stopped (0 for none);
    ``outputs`` then lists those written before it stopped. A container
    whose members did not all convert gives ``ok=False``, line 0, every
    output its other members gave, and the reason "2 of 5 members could not
    be converted: " followed by each failed member's reason line, joined by
    "; " (``product.gldf/ldc/lamp.ldt:10: the file ends before ...``)."""
    paths = list(paths)
    rows: List[Row] = []
    for path, outcome in zip(paths, candorix.convert_files(paths)):
        name = os.fspath(path)
        if isinstance(outcome, candorix.ContainerError):
            reason = f"{outcome.reason}: " + "; ".join(str(failure) for failure in outcome.failures)
            rows.append((name, False, reason, 0, [os.fspath(p) for p in outcome.written]))
        elif isinstance(outcome, OSError):
            reason = getattr(outcome, "reason", None) or outcome.strerror or str(outcome)
            done = getattr(outcome, "written", [])
            rows.append((name, False, reason, getattr(outcome, "line", 0), [os.fspath(p) for p in done]))
        else:
            rows.append((name, True, "", 0, [os.fspath(p) for p in outcome]))
    return rows


def _convert_batch_packed(paths: List[Any]) -> bytes:
    """:func:`convert_batch`'s rows as one pickled bytes object, the form a
    task's result travels in: Dask hands a result of hundreds of small
    tuples from the worker to the client far more slowly than one bytes
    object of the same rows, more slowly even than the batch converts."""
    return pickle.dumps(convert_batch(paths), protocol=pickle.HIGHEST_PROTOCOL)


def _batches(paths: Iterable[Any], size: int) -> Iterator[List[Any]]:
    batch: List[Any] = []
    for path in paths:
        batch.append(path)
        if len(batch) == size:
            yield batch
            batch = []
    if batch:
        yield batch


def _table(parts: Iterable[List[Row]]) -> pandas.DataFrame:
    rows = [row for part in parts for row in part]
    table = pandas.DataFrame(rows, columns=list(COLUMNS))
    return table.astype({"ok": bool, "line": "int64"})


def convert_collection(paths: Any, client: Optional[Any] = None, *, batch_size: int = 512) -> pandas.DataFrame:
    """Converts every EULUMDAT, LM-63 and GLDF file of ``paths`` on a Dask
    cluster, writing each file's outputs beside it, and returns a pandas
    DataFrame with one row per input, in the order of ``paths``: ``input``
    (the path), ``ok``, ``reason`` (the program's reason when not ok, else
    ""), ``line`` (where reading stopped, 0 for none) and ``outputs`` (the
    list of output paths written), as :func:`convert_batch` gives them.

    ``paths`` is an iterable of file paths, read lazily in batches of
    ``batch_size`` (one task each; eight per worker thread are submitted at a
    time), or a Dask bag of paths, one task per partition. ``client`` is a
    ``distributed.Client``; without one, the current client. A file that
    fails is a row with ``ok=False``; it never fails the collection."""
    import dask.bag.core
    import distributed

    cluster: Any = distributed.get_client() if client is None else client
    if isinstance(paths, dask.bag.core.Bag):
        bag: Any = paths
        futures = cluster.compute(bag.map_partitions(convert_batch).to_delayed())
        return _table(cluster.gather(futures))
    if batch_size < 1:
        raise ValueError(f"batch_size {batch_size} is not positive")

    # Only a window of batches is on the cluster at a time, so neither the
    # scheduler nor the workers ever hold the whole collection's paths; the
    # scheduler hands each worker about one batch more than it runs. Eight
    # per worker thread hide the round trips of submitting and collecting
    # (a task takes a few milliseconds of the cluster's own time). Batches
    # that finished together are collected and replaced together.
    window = max(8 * sum(cluster.nthreads().values()), 32)
    run = uuid.uuid4().hex
    batches = enumerate(_batches(paths, batch_size))
    index_of: Dict[str, int] = {}
    done: Dict[int, List[Row]] = {}

    def submit(count: int) -> List[Any]:
        following = list(itertools.islice(batches, count))
        keys = [f"candorix-batch-{run}-{index}" for index, _ in following]
        futures: List[Any] = cluster.map(_convert_batch_packed, [batch for _, batch in following], key=keys,
                                         pure=False)
        index_of.update((key, index) for key, (index, _) in zip(keys, following))
        return futures

    as_completed: Any = distributed.as_completed
    running = as_completed(submit(window))
    for finished in running.batches():
        # The rows of every batch that has finished, in one request.
        for future, packed in zip(finished, cluster.gather(finished)):
            done[index_of.pop(future.key)] = pickle.loads(packed)
            future.release()
        running.update(submit(len(finished)))
    return _table(done[i] for i in range(len(done)))
