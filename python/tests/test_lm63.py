"""LM-63 in: read takes either format and says which, to_ldt gives the
EULUMDAT file, convert and convert_file of an LM-63 file give the .ldt the
program writes."""
import pickle

import pytest

import candorix
from conftest import IES, ldt, run_program
from test_gldf import container


def test_read_takes_either_format_and_says_which():
    luminaire = candorix.read(IES)
    assert luminaire.source_format == "LM-63"
    assert luminaire.company_id == "Maker" and luminaire.luminaire_name == "Downlight"
    assert luminaire.intensities.tolist() == [[100.0, 50.0, 0.0]]
    assert candorix.read(ldt()).source_format == "EULUMDAT"
    again = pickle.loads(pickle.dumps(luminaire))
    assert again == luminaire and again.source_format == "LM-63"
    with pytest.raises(candorix.ReadError) as refused:
        candorix.read(IES.replace(b"1 1 2 0.1", b"1 2 2 0.1"))
    assert refused.value.code == candorix.ErrorCode.NO_EULUMDAT_FORM and refused.value.line == 6


# An LM-63 file whose EULUMDAT form keeps all but two things as it has
# them: absolute photometry's flux, and a name longer than the field.
NOTED = IES.replace(b"[LUMINAIRE] Downlight", b"[LUMINAIRE] " + b"D" * 90).replace(b"1 1000 1 3", b"1 -1 1 3")


@pytest.mark.parametrize("data, name, notes", [
    (NOTED, "lamp.ies", ["absolute photometry: the flux, 217.84967 lm, is the zonal sum of the candela values, "
                         "and the number of lamps is written negative",
                         "[LUMINAIRE]: the luminaire name holds the first 79 of its 90 bytes"]),
    (IES, "lamp.ies", []),
    (ldt(), "lamp.ldt", []),
], ids=["lm63 with notes", "lm63 without", "eulumdat"])
def test_notes_of_the_input_on_the_luminaire_and_the_conversion(data, name, notes):
    luminaire = candorix.read(data)
    assert luminaire.notes == notes
    assert [found.notes for found in candorix.read_many([data, b"cut", data])[::2]] == [notes, notes]
    assert candorix.convert(data, name).notes == notes
    assert [c.notes for c in candorix.convert_many([data, data[:40], data], name)] == [notes, [], notes]
    # Pickled with the record; not among the values compared.
    again = pickle.loads(pickle.dumps(luminaire))
    assert again.notes == notes and again == luminaire
    if luminaire.source_format == "LM-63":
        assert candorix.read(luminaire.to_ldt()).notes == [] and candorix.read(luminaire.to_ldt()) == luminaire
    luminaire.notes.append("changed")
    assert luminaire.notes == notes
    [member] = candorix.read_gldf(container({name: data}))
    assert member.notes == member.result.notes == notes


def test_to_ldt_reads_back_as_the_same_record():
    luminaire = candorix.read(IES)
    text = luminaire.to_ldt()
    assert text.startswith(b"Maker\r\n1\r\n1\r\n1\r\n")
    assert candorix.read(text) == luminaire
    eulumdat = candorix.read(ldt())
    assert candorix.read(eulumdat.to_ldt()) == eulumdat


def test_convert_of_an_lm63_file_gives_the_programs_ldt(program, tmp_path):
    conversion = candorix.convert(IES, "dir/lamp.ies")
    assert conversion.ok
    assert [name for name, _ in conversion.outputs] == ["dir/lamp.ldt"]
    (tmp_path / "lamp.ies").write_bytes(IES)
    status, out, _ = run_program(program, ["lamp.ies"], tmp_path)
    assert (status, out) == (0, b"EULUMDAT file lamp.ldt written\n")
    assert (tmp_path / "lamp.ldt").read_bytes() == conversion.outputs[0][1]
    (tmp_path / "lamp.ldt").unlink()
    assert candorix.convert_file(tmp_path / "lamp.ies") == [tmp_path / "lamp.ldt"]
    assert (tmp_path / "lamp.ldt").read_bytes() == conversion.outputs[0][1]
