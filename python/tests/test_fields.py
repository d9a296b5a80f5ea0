"""The package's dataclasses against the record's list of values
(record_fields.def, as the extension gives it): every value under its name,
in the list's order, with its type."""
import dataclasses
import re
import typing

import candorix
from candorix import _native

TYPES = {"TEXT": [str, bytes], "INTEGER": [int], "REAL": [float], "DERIVED": [int],
         "REAL_TEXT": [float, str, bytes]}
ARRAYS = ["direct_ratios", "c_angles", "gamma_angles", "intensities", "plane_angles"]


def expected(entries):
    """[(name, type)] of the dataclass fields that `entries` ask for."""
    fields = []
    for kind, name, _line, _unit in entries:
        suffixes = {"TEXT": ["", "_bytes"], "REAL_TEXT": ["", "_text", "_text_bytes"]}.get(kind, [""])
        fields += [(name + suffix, kind_type) for suffix, kind_type in zip(suffixes, TYPES[kind])]
    return fields


def declared(cls, names):
    hints = typing.get_type_hints(cls)
    return [(name, hints[name]) for name in names]


def test_dataclasses_follow_the_list():
    entries = _native.field_list()
    header = [e for e in entries if not e[0].startswith("LAMP_")]
    lamp_set = [(e[0][5:], *e[1:]) for e in entries if e[0].startswith("LAMP_")]
    names = [f.name for f in dataclasses.fields(candorix.Luminaire)]
    want = expected(header)
    assert names[:len(want)] == [n for n, _ in want]
    assert declared(candorix.Luminaire, names[:len(want)]) == want
    assert names[len(want):] == ["lamp_sets", *ARRAYS, "_record"]
    lamp_names = [f.name for f in dataclasses.fields(candorix.LampSet)]
    assert declared(candorix.LampSet, lamp_names) == expected(lamp_set)


def test_help_gives_each_value_the_line_and_unit_of_the_list():
    ordinals = ["first", "second", "third", "fourth", "fifth", "sixth"]
    for kind, name, line, unit in _native.field_list():
        if kind.startswith("LAMP_"):
            words = candorix._LAMP_SET_DOCS[name]
            assert words.startswith(f"the {ordinals[line - 1]} line"), (name, words)
        elif line > 0:
            words = candorix._FIELD_DOCS[name]
            pattern = rf"line {line}, {unit}:" if unit else rf"line {line}(, no unit)?:"
            assert re.match(pattern, words), (name, words)
