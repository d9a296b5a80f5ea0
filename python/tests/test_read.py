"""candorix.read against the core's record, field by field, on every corpus
file and the made-up ones; the text fields' decoding; the arrays' form."""
import dataclasses
import pickle
import pydoc
import subprocess

import numpy as np
import pytest

import candorix
from conftest import corpus_files, ldt

TEXTS = {"company_id", "report_number", "luminaire_name", "luminaire_number", "file_name", "date_user"}
LAMP_SET = ["lamp_count", "lamp_type", "total_flux", "colour_appearance", "colour_appearance_text",
            "colour_rendering", "colour_rendering_text", "wattage"]
LAMP_TEXTS = {"lamp_type", "colour_appearance_text", "colour_rendering_text"}


def dumped_records(record_dump, paths):
    """{path: [(field, value text)] or None for a refusal} from the core."""
    out = subprocess.run([str(record_dump), *map(str, paths)], capture_output=True, check=True).stdout
    records = {}
    for block in out.decode("ascii").split("\n\n")[:-1]:
        lines = block.split("\n")
        assert lines[0].startswith("file ")
        fields = [tuple((line + " ").split(" ", 1)) for line in lines[1:]]
        records[lines[0][5:]] = None if fields[0][0] == "refused" else fields
    return records


def value_of(field, text, luminaire):
    text = text.strip()
    if field in TEXTS or field in LAMP_TEXTS:
        return bytes.fromhex(text)
    if field in ("c_plane_step", "gamma_step", "downward_flux_fraction", "light_output_ratio",
                 "intensity_factor", "tilt", "total_flux", "colour_appearance", "colour_rendering",
                 "wattage"):
        return float(np.float32(text))
    if field in ("direct_ratios", "c_angles", "gamma_angles", "intensities", "plane_angles"):
        return np.array(text.split(), dtype=np.float32).reshape(-1)
    return int(text)


def check_against_record(luminaire, fields):
    lamp_sets = iter(luminaire.lamp_sets)
    rows = iter(luminaire.intensities)
    for field, text in fields:
        expected = value_of(field, text, luminaire)
        if field == "lamp_count":
            lamp_set = next(lamp_sets, None)
            assert lamp_set is not None, "fewer lamp sets than the record"
        if field in LAMP_SET:
            got = getattr(lamp_set, field + "_bytes" if field in LAMP_TEXTS else field)
        elif field == "intensities":
            got = next(rows, None)
            assert got is not None, "fewer intensity rows than the record"
        elif field in TEXTS:
            got = getattr(luminaire, field + "_bytes")
        else:
            got = getattr(luminaire, field)
        if isinstance(expected, np.ndarray):
            assert got.dtype == np.float32 and got.tobytes() == expected.tobytes(), field
        else:
            assert type(got) is type(expected) and got == expected, field
    assert next(lamp_sets, None) is None and next(rows, None) is None
    assert luminaire.intensities.shape == (luminaire.stored_plane_count, luminaire.gamma_count)
    assert len(luminaire.lamp_sets) == luminaire.lamp_set_count


def test_every_field_equals_the_record(record_dump, tmp_path):
    made = []
    for i, kwargs in enumerate([dict(symmetry=s) for s in range(5)] +
                               [dict(lamp_sets=3), dict(gammas=0), dict(end="\n")]):
        made.append(tmp_path / f"made{i}.ldt")
        made[-1].write_bytes(ldt(**kwargs))
    paths = corpus_files() + made
    records = dumped_records(record_dump, paths)
    assert len(records) == len(paths)
    for path in paths:
        fields = records[str(path)]
        if fields is None:
            with pytest.raises(candorix.ReadError):
                candorix.read(path.read_bytes())
            continue
        check_against_record(candorix.read(path.read_bytes()), fields)


@pytest.mark.parametrize("raw, text", [
    (b"Caf\xc3\xa9 \xe2\x82\xac", "Café €"),       # UTF-8
    (b"Caf\xe9 \x80 \x96", "Café € –"),             # Windows-1252
    (b"\x81\x8d\x8f\x90\x9d", "\x81\x8d\x8f\x90\x9d"),  # its unassigned bytes
    (b"\xc3\xa9\xe9", "Ã©é"),                       # not UTF-8 as a whole
    (b"plain", "plain"),
])
def test_text_decoding(raw, text):
    data = ldt(name="NAME", lamp_type="TYPE").replace(b"NAME", raw).replace(b"TYPE", raw)
    luminaire = candorix.read(data)
    assert (luminaire.luminaire_name, luminaire.luminaire_name_bytes) == (text, raw)
    assert (luminaire.lamp_sets[0].lamp_type, luminaire.lamp_sets[0].lamp_type_bytes) == (text, raw)


def test_arrays_are_read_only_views_that_outlive_the_luminaire():
    luminaire = candorix.read(ldt(symmetry=0, c_planes=4, gammas=3))
    intensities = luminaire.intensities
    assert intensities.shape == (4, 3) and intensities.dtype == np.float32
    assert intensities[1, 2] == np.float32(112.5)
    for array in (intensities, luminaire.c_angles, luminaire.gamma_angles, luminaire.direct_ratios):
        with pytest.raises(ValueError):
            array[0] = 1
    del luminaire
    assert intensities.sum() == np.float32(sum(100 + 10 * p + g + 0.5 for p in range(4) for g in range(3)))
    with pytest.raises(dataclasses.FrozenInstanceError):
        candorix.read(ldt()).symmetry = 2


def test_read_gives_what_the_constructor_gives():
    luminaire = candorix.read(ldt(lamp_sets=2))
    fields = {f.name: getattr(luminaire, f.name) for f in dataclasses.fields(luminaire)}
    built = candorix.Luminaire(**fields)
    assert vars(built) == vars(luminaire) and repr(built) == repr(luminaire)


def same_luminaire(a, b):
    for field in dataclasses.fields(a):
        x, y = getattr(a, field.name), getattr(b, field.name)
        if isinstance(x, np.ndarray):
            assert (x.dtype, x.shape, x.tobytes(), x.flags.writeable) == \
                (y.dtype, y.shape, y.tobytes(), y.flags.writeable), field.name
        elif field.name != "_record":
            assert type(x) is type(y) and x == y, field.name
    assert [a.to_ies(i, "x.ldt") for i in range(a.lamp_set_count)] == \
        [b.to_ies(i, "x.ldt") for i in range(b.lamp_set_count)]


def test_pickled_luminaire_is_the_same():
    """As a worker process (multiprocessing, dask) sends one back."""
    inputs = [p.read_bytes() for p in corpus_files()] + [ldt(symmetry=s, lamp_sets=3) for s in range(5)]
    for data in inputs:
        try:
            luminaire = candorix.read(data)
        except candorix.ReadError:
            continue
        same_luminaire(pickle.loads(pickle.dumps(luminaire)), luminaire)


@pytest.mark.parametrize("position, value", [
    (0, 2),                       # the version before (stored planes after the direct ratios)
    (26, 5),                      # lamp-set count without its lamp sets
    (32, b"\0\0\0"),              # intensities not whole floats
    (32, b""),                    # intensities missing
    (4, -1),                      # a negative C-plane count
    (3, 2),                       # a symmetry that stores other planes
    (27, 3),                      # stored planes unlike the symmetry's
])
def test_damaged_record_state_refused(position, value):
    record = candorix.read(ldt())._record
    state = list(record.__getstate__())
    state[position] = value
    copy = type(record).__new__(type(record))
    with pytest.raises(ValueError):
        copy.__setstate__(tuple(state))


def test_read_many_is_read_on_each():
    """Either format by its content, as read takes it: the same Luminaire and
    source_format, or the same refusal, for each buffer in its place."""
    ies = (b"IESNA:LM-63-2002\r\n[LUMINAIRE] Downlight\r\nTILT=NONE\r\n1 1000 1 3 1 1 2 0 0 0\r\n"
           b"1 1 10\r\n0 45 90\r\n0\r\n100 50 0\r\n")
    good = [ldt(symmetry=s, lamp_sets=1 + s % 3) for s in range(5)] + [ies, ies.replace(b"1 1000 1 3", b"1 -1 1 3")]
    refused = [ldt()[:-30], ies[:-12], ies.replace(b"1 1 2 0", b"1 2 2 0"), ldt().replace(b"\r\n", b"\r")]
    many = candorix.read_many(good + refused)
    assert len(many) == len(good) + len(refused)
    for data, got in zip(good, many):
        one = candorix.read(data)
        assert isinstance(got, candorix.Luminaire) and got == one
        assert got.source_format == one.source_format
    assert [got.source_format for got in many[:len(good)]] == ["EULUMDAT"] * 5 + ["LM-63"] * 2
    for data, got in zip(refused, many[len(good):]):
        assert isinstance(got, candorix.ReadError)
        with pytest.raises(candorix.ReadError) as single:
            candorix.read(data)
        assert (got.reason, got.line, got.code) == \
            (single.value.reason, single.value.line, single.value.code)
    assert [got.code for got in many[len(good):]] == [
        candorix.ErrorCode.ENDS_BEFORE, candorix.ErrorCode.ENDS_BEFORE,
        candorix.ErrorCode.NO_EULUMDAT_FORM, candorix.ErrorCode.CR_ONLY_LINE_ENDS]


def test_equal_by_value():
    one, two = candorix.read(ldt(lamp_sets=2)), candorix.read(ldt(lamp_sets=2))
    assert one == two and not one != two
    assert pickle.loads(pickle.dumps(one)) == one
    assert one != candorix.read(ldt(lamp_sets=2, flux="1001"))
    assert one != candorix.read(ldt(lamp_sets=2, name="Other"))
    assert one != candorix.read(ldt(lamp_sets=2).replace(b"112.5", b"112.6"))
    assert one != "not a luminaire"
    with pytest.raises(TypeError):
        hash(one)


def test_candela_takes_the_conversion_factor_and_the_flux():
    # Factor 2 and 500 lm: the candela equal the relative intensities.
    data = ldt(flux="500").replace(b"\r\n1.0\r\n0\r\n", b"\r\n2\r\n0\r\n", 1)
    luminaire = candorix.read(data)
    assert luminaire.intensity_factor == 2.0
    candela = luminaire.candela()
    assert candela.dtype == np.float64 and candela.shape == luminaire.intensities.shape
    assert np.array_equal(candela, luminaire.intensities.astype(np.float64))
    assert np.array_equal(candorix.read(ldt(flux="2000")).candela(), candorix.read(ldt()).intensities * 2.0)


@pytest.mark.parametrize("index, error, words", [
    (1, IndexError, "lamp set 1 is not 0 to 0"),
    (-1, IndexError, "lamp set -1 is not 0 to 0"),
    (2 ** 40, IndexError, "lamp set 1099511627776 is not 0 to 0"),
    ("0", TypeError, "a lamp set number is an integer, not str"),
    (0.0, TypeError, "a lamp set number is an integer, not float"),
    (True, TypeError, "a lamp set number is an integer, not bool"),
    (None, TypeError, "a lamp set number is an integer, not NoneType"),
])
def test_to_ies_refuses_what_is_no_lamp_set(index, error, words):
    luminaire = candorix.read(ldt())
    for call in (luminaire.to_ies, luminaire.candela):
        with pytest.raises(error) as raised:
            call(index)
        assert str(raised.value) == words
    assert luminaire.to_ies(np.int64(0)) == luminaire.to_ies(0)
    with pytest.raises(TypeError):
        luminaire.to_ies(0, 12)
    with pytest.raises(IndexError, match="the file has no lamp set"):
        candorix.read(ldt(lamp_sets=0)).to_ies(0)


def test_help_gives_every_field_its_line_and_unit():
    text = pydoc.render_doc(candorix.Luminaire, renderer=pydoc.plaintext)
    for field in dataclasses.fields(candorix.Luminaire):
        if not field.name.startswith("_"):
            assert f"{field.name}:" in text, field.name
    for name, words in (("luminaire_length", "line 13, mm"), ("tilt", "line 25, degrees"),
                        ("intensities", "cd/klm"), ("downward_flux_fraction", "line 22, percent"),
                        ("company_id", "line 1:")):
        line = next(line for line in text.splitlines() if line.lstrip(" |").startswith(name + ":"))
        assert words in line, line
    text = pydoc.render_doc(candorix.LampSet, renderer=pydoc.plaintext)
    for field in dataclasses.fields(candorix.LampSet):
        assert f"{field.name}:" in text, field.name
    for name, words in (("total_flux", "third line, lumen"), ("wattage", "sixth line, W")):
        line = next(line for line in text.splitlines() if line.lstrip(" |").startswith(name + ":"))
        assert words in line, line


def lm63_planes(ies):
    """{C-angle: intensities} of an LM-63 file, over the full circle as its
    last horizontal angle says: 0 the same in every plane, 90 mirrored in
    each quadrant, 180 about the 0-180 plane, 360 every plane given."""
    numbers = [float(t) for t in ies.split(b"TILT=NONE\r\n", 1)[1].split()]
    verticals, horizontals = int(numbers[3]), int(numbers[4])
    angles = numbers[13 + verticals:13 + verticals + horizontals]
    values = np.array(numbers[13 + verticals + horizontals:], dtype=np.float64).reshape(horizontals, verticals)
    given = dict(zip(angles, values))

    def plane(c):
        last = angles[-1]
        if last == 0:
            c = 0
        if last in (90, 180) and c > 180:
            c = 360 - c
        if last == 90 and c > 90:
            c = 180 - c
        return given[c]
    return plane


@pytest.mark.parametrize("symmetry, plane_angles", [
    (0, [0, 45, 90, 135, 180, 225, 270, 315]),
    (1, [0]),
    (2, [0, 45, 90, 135, 180]),
    (3, [270, 315, 0, 45, 90]),
    (4, [0, 45, 90]),
])
def test_plane_angles_and_the_full_circle(symmetry, plane_angles):
    luminaire = candorix.read(ldt(symmetry=symmetry, c_planes=8))
    assert luminaire.plane_angles.dtype == np.float32 and luminaire.plane_angles.ndim == 1
    assert luminaire.plane_angles.tolist() == plane_angles
    assert len(luminaire.plane_angles) == len(luminaire.intensities)
    c_angles, intensities = luminaire.full()
    assert c_angles.tolist() == luminaire.c_angles.tolist()
    assert intensities.dtype == np.float32 and intensities.shape == (8, luminaire.gamma_count)
    lm63 = lm63_planes(luminaire.to_ies())
    for c, row in zip(c_angles, intensities):
        assert row.tolist() == lm63(float(c)).tolist(), c
    # Each stored row is the full circle's plane at its angle.
    for angle, row in zip(luminaire.plane_angles, luminaire.intensities):
        assert row.tolist() == intensities[c_angles.tolist().index(angle)].tolist()


def test_colour_lines_as_the_file_has_them():
    data = ldt().replace(b"\r\n3000K\r\n80\r\n", b"\r\nnw/4000K\r\n1B/85\r\n")
    lamps = candorix.read(data).lamp_sets[0]
    assert (lamps.colour_appearance, lamps.colour_appearance_text) == (0, "nw/4000K")
    assert (lamps.colour_rendering, lamps.colour_rendering_text) == (1, "1B/85")
    assert lamps.colour_rendering_text_bytes == b"1B/85"
