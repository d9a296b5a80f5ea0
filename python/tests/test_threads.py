"""Threads converting at once get what one thread gets: in memory, through
read and to_ies, convert_many and read_many, and through convert_file into folders of their own (new
outputs and replaced ones)."""
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import candorix
from conftest import corpus_files, ldt

INPUTS = [ldt(symmetry=s, lamp_sets=1 + s % 3, gammas=19) for s in range(5)] + \
    [p.read_bytes() for p in corpus_files()]


def through_read(data):
    try:
        luminaire = candorix.read(data)
    except candorix.ReadError as error:
        return error.reason
    return [luminaire.to_ies(i, "lamp.ldt") for i in range(luminaire.lamp_set_count)], \
        luminaire.intensities.tobytes()


def test_threads_convert_as_one_does():
    serial = [candorix.convert(d, "lamp.ldt") for d in INPUTS] * 8
    read_serial = [through_read(d) for d in INPUTS] * 8
    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(lambda d: candorix.convert(d, "lamp.ldt"), INPUTS * 8)) == serial
        assert list(pool.map(through_read, INPUTS * 8)) == read_serial
        # A share per thread, the GIL released once per share.
        parts = [(INPUTS * 8)[i::8] for i in range(8)]
        many = list(pool.map(lambda part: candorix.convert_many(part, "lamp.ldt"), parts))
        assert [c for part in many for c in part] == [c for i in range(8) for c in serial[i::8]]
        read_parts = list(pool.map(candorix.read_many, parts))
        for part, got in zip(parts, read_parts):
            for data, luminaire in zip(part, got):
                if isinstance(luminaire, candorix.ReadError):
                    assert luminaire.reason == through_read(data)
                else:
                    assert luminaire == candorix.read(data)


def test_threads_convert_files_as_one_does(tmp_path):
    paths = []
    for i in range(64):
        folder = tmp_path / str(i)
        folder.mkdir()
        paths.append(folder / "lamp.ldt")
        paths[-1].write_bytes(INPUTS[i % 5])
    expected = {p: candorix.convert(p.read_bytes(), str(p)).outputs for p in paths}
    with ThreadPoolExecutor(8) as pool:
        # New outputs, then the same names replaced; a file at a time, then
        # a share of the files per thread.
        for _ in range(2):
            written = dict(zip(paths, pool.map(candorix.convert_file, paths)))
            for path, outputs in expected.items():
                assert [str(p) for p in written[path]] == [name for name, _ in outputs]
                assert [p.read_bytes() for p in written[path]] == [b for _, b in outputs]
            assert sorted(f.name for f in tmp_path.glob("*/.*")) == []  # no temporary left
        for path in paths:
            for name, _ in expected[path]:
                Path(name).unlink()
        shares = [paths[i::8] for i in range(8)]
        for share, outcomes in zip(shares, pool.map(candorix.convert_files, shares)):
            for path, written in zip(share, outcomes):
                assert [p.read_bytes() for p in written] == [b for _, b in expected[path]]
