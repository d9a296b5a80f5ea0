"""Exact conversion of EULUMDAT (.ldt) photometry into IESNA LM-63 (.ies)
files (LM-63-1995, or 2002 or 2019 with ``lm63=``) and of LM-63 files into
EULUMDAT, GLDF containers' members too, and the photometry itself as NumPy
arrays.

    import candorix
    conversion = candorix.convert(data, "lamp.ldt")   # in memory, never raises
    luminaire = candorix.read(data)                   # every field of the file
    written = candorix.convert_file("lamp.ldt")       # as `candorix lamp.ldt`
    written = candorix.convert_file("lamp.ldt", lm63=2019)  # `--lm63=2019`
    written = candorix.convert_file("product.gldf")   # each .ldt and .ies member
    members = candorix.read_gldf(data)                # a container in memory

Work worth it runs with the GIL released: a large input, the lists of
:func:`convert_many` and :func:`read_many`, and the file work, so threads
convert in parallel. A call on one small input keeps the GIL, since handing
it over and back costs more than such a conversion.
"""
from __future__ import annotations

import dataclasses
import enum
import operator
import os
from pathlib import Path
from typing import Any, Iterable, List, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

from . import _fields, _native

__all__ = [
    "Conversion",
    "ContainerError",
    "ContainerMember",
    "ConvertFileError",
    "ErrorCode",
    "InputError",
    "LampSet",
    "Luminaire",
    "OutputError",
    "ReadError",
    "convert",
    "convert_file",
    "convert_files",
    "convert_many",
    "read",
    "read_gldf",
    "read_many",
    "__version__",
]

try:
    from importlib.metadata import PackageNotFoundError, version as _version

    __version__ = _version("candorix")
except PackageNotFoundError:  # imported from a source tree
    __version__ = "0+unknown"

Buffer = Union[bytes, bytearray, memoryview]
StrPath = Union[str, "os.PathLike[str]", bytes]


class ErrorCode(enum.IntEnum):
    """Why an input was refused. The numbers are the library's stable codes."""

    OK = 0
    SYSTEM = 1  #: the file could not be opened or read
    NOT_REGULAR_FILE = 2  #: a directory, device, FIFO or socket
    ENDS_BEFORE = 3  #: the file ends before a value the format calls for
    NEGATIVE_COUNT = 4  #: a count below zero
    TOO_MANY_VALUES = 5  #: a count asks for more lines than the file has bytes
    BAD_SYMMETRY = 6  #: a symmetry indicator other than 0 to 4
    TOO_FEW_C_PLANES = 7  #: fewer C-planes than the symmetry stores
    NO_C_PLANES = 8  #: symmetry 0 with no C-plane
    SYMMETRY_THREE_PLANES = 9  #: symmetry 3 with C-planes not a positive multiple of 4
    OUT_OF_MEMORY = 10  #: the record's arrays could not be had
    LM63_FILE = 11  #: an LM-63 (IES) file, not EULUMDAT
    UTF16_TEXT = 12  #: UTF-16 text
    CR_ONLY_LINE_ENDS = 13  #: lines that end in CR only
    XML_FILE = 14  #: an XML file
    GLDF_FILE = 15  #: a GLDF file (a zip archive)
    ZIP_ARCHIVE = 16  #: another zip archive
    NOT_A_NUMBER = 17  #: an LM-63 value that is no number
    NOT_FINITE = 18  #: an LM-63 value beyond the range of a float
    INCONSISTENT = 19  #: an LM-63 value the format or the file's other values rule out
    NO_EULUMDAT_FORM = 20  #: LM-63 photometry EULUMDAT cannot hold (type A or B, tilt factors)
    TILT_FILE = 21  #: LM-63 tilt data in another file (TILT=<file>)
    NOT_ZIP_ARCHIVE = 22  #: a container (GLDF) that is no readable zip archive
    NO_CONTAINER_MEMBERS = 23  #: a container with no EULUMDAT (.ldt) or LM-63 (.ies) member
    CONTAINER_LIMIT = 24  #: a container beyond a limit on its size, entries or members
    ENCRYPTED_MEMBER = 25  #: a container's member that is encrypted
    UNSUPPORTED_METHOD = 26  #: a container's member compressed other than stored or deflated
    DAMAGED_MEMBER = 27  #: a container's member whose data are damaged or cut short


_CODES = list(ErrorCode)

# The outputs' options as the writer takes them, one per LM-63 edition:
# 1995 gives every output as earlier releases wrote it.
def _edition_options(year: int) -> _native.OutputOptions:
    options = _native.OutputOptions()
    options.lm63 = year
    return options


_OPTIONS = {year: _edition_options(year) for year in (1995, 2002, 2019)}


def _options(lm63: int) -> _native.OutputOptions:
    """The options of the edition ``lm63``; ValueError for another value."""
    options = _OPTIONS.get(lm63) if isinstance(lm63, int) and not isinstance(lm63, bool) else None
    if options is None:
        raise ValueError(f"lm63 is 1995, 2002 or 2019, not {lm63!r}")
    return options


class ReadError(ValueError):
    """The bytes are not an EULUMDAT or LM-63 file (or, for
    :func:`read_gldf`, a container) this program reads.

    ``reason`` is the program's words ("the file ends before intensity 3 of
    C-plane 7"), ``line`` the 1-based line concerned (0 for none), ``code`` an
    :class:`ErrorCode`.
    """

    def __init__(self, reason: str, line: int, code: ErrorCode) -> None:
        super().__init__(f"{line}: {reason}" if line > 0 else reason)
        self.reason = reason
        self.line = line
        self.code = code

    def __reduce__(self) -> Tuple[type, Tuple[str, int, ErrorCode]]:
        return type(self), (self.reason, self.line, self.code)


class ConvertFileError(OSError):
    """convert_file stopped, or converted only some of a container's members.
    ``strerror`` and ``reason`` are the program's reason line, ``filename``
    the file concerned, ``written`` the outputs written before it stopped
    (of a container, every output written)."""

    reason: str
    written: List[Path]
    #: of each failure a ContainerError holds, the member concerned as the
    #: program names it (``product.gldf/ldc/lamp.ldt``); unset otherwise
    member: str

    def __reduce__(self) -> Tuple[Any, ...]:
        # Rebuilt through the class choice below, so that an error pickled
        # in another process (multiprocessing, a dask worker) comes back as
        # the same classes: OutputError and FileNotFoundError, say.
        kind = next(k for k in (InputError, OutputError, ContainerError) if isinstance(self, k))
        return _file_error, (kind, self.errno or 0, self.strerror, self.filename), self.__dict__

    def __str__(self) -> str:
        line = getattr(self, "line", 0)
        where = f"{os.fsdecode(self.filename)}:{line}" if line else os.fsdecode(self.filename)
        return f"{where}: {self.reason}"


class InputError(ConvertFileError):
    """The input file can't be opened or is not read (EULUMDAT, LM-63, or a
    container refused whole, or one member of a container's failures): the
    program says ``Could not read file <path>``. ``line`` and ``code`` as in
    :class:`ReadError`; ``errno`` is set when the system refused the file."""

    line: int
    code: ErrorCode


class OutputError(ConvertFileError):
    """An output can't be written: the program says ``Could not write IESNA
    file <name>`` (``EULUMDAT file`` for an LM-63 input's). The name keeps
    its old contents; ``errno`` is set when the system refused."""


class ContainerError(ConvertFileError):
    """A container (GLDF) whose members did not all convert: every member
    that could be was converted, ``written`` lists all their outputs, and
    ``failures`` holds, in the members' order, what stopped each of the
    others: the :class:`InputError` or :class:`OutputError` that
    :func:`convert_file` raises for a file, its ``filename`` the member as
    the program names it (``product.gldf/ldc/lamp.ldt``) or the output
    that could not be written, its ``member`` that name in either case.
    ``reason`` says how many failed ("1 of 3 members could not be
    converted"); ``filename`` is the container."""

    failures: List[ConvertFileError]


@dataclasses.dataclass(frozen=True)
class Conversion:
    """The result of :func:`convert`."""

    ok: bool  #: read, and every output formatted
    error: ErrorCode  #: ErrorCode.OK when ok
    reason: str  #: why the input was refused; "" when ok
    line: int  #: the line where reading stopped, 0 when none
    outputs: List[Tuple[str, bytes]]  #: (name, LM-63 bytes) per lamp set, in order
    #: what the EULUMDAT output of an LM-63 input does not hold as the input
    #: has it, as the program prints it on standard error; [] otherwise
    notes: List[str] = dataclasses.field(default_factory=list)


@dataclasses.dataclass(frozen=True)
class LampSet(_fields.LampSetFields):
    """One lamp-set entry: six lines of the EULUMDAT file, from line 27 for
    the first (27 + 6k for lamp set k)."""


# Each field of a Luminaire: where it comes from in the EULUMDAT file, its
# unit and what it is, for help(Luminaire); the values of record_fields.def
# have theirs from the generated _fields.
_FIELD_DOCS = {
    **_fields.FIELD_DOCS,
    "lamp_sets": "lines 27 to 26 + 6n: a LampSet per lamp set",
    "direct_ratios": "the 10 lines after the lamp sets, no unit: the direct ratios for room indices 0.6 to 5",
    "c_angles": "the next Mc lines, degrees: the C-plane angles",
    "gamma_angles": "the next Ng lines, degrees: the gamma angles",
    "intensities": "the remaining lines, cd/klm: shape (stored_plane_count, gamma_count); "
                   "candela: Luminaire.candela()",
    "plane_angles": "from the symmetry, degrees: the C-angle of each row of intensities "
                    "(C270 through C0 to C90 for symmetry 3); the full circle: Luminaire.full()",
}


def _fields_help(docs: "dict[str, str]", fields: List[str]) -> str:
    lines = []
    for name in fields:
        if name.endswith("_bytes") or name.startswith("_"):
            continue
        lines.append(f"    {name}: {docs[name]}")
        if name + "_bytes" in fields:
            lines.append(f"    {name}_bytes: the same text as the file's bytes")
    return "\n".join(lines)


@dataclasses.dataclass(frozen=True, eq=False)
class Luminaire(_fields.LuminaireFields):
    """Every value of one EULUMDAT file, in file order, as :func:`read` gives
    it. Texts are ``str`` (UTF-8 where the bytes are valid UTF-8, else
    Windows-1252) with the file's bytes beside them (``*_bytes``); the arrays
    are read-only float32 views of the record.

    Two Luminaires are equal when they hold the same values: the same texts
    as bytes and the same numbers, floats bit for bit (two reads of one file
    are equal). ``source_format`` and ``notes`` say how the values were read
    and are not compared: an LM-63 file's Luminaire equals the one read back
    from its ``to_ldt()``. A Luminaire is not hashable.
    """

    lamp_sets: List[LampSet]
    direct_ratios: npt.NDArray[np.float32]  #: 10 values, one per room index
    c_angles: npt.NDArray[np.float32]  #: Mc values, degrees
    gamma_angles: npt.NDArray[np.float32]  #: Ng values, degrees
    intensities: npt.NDArray[np.float32]  #: (stored_plane_count, gamma_count), cd/klm
    #: the C-angle of each row of ``intensities``, degrees: C0 on, but C270
    #: through C0 to C90 for symmetry 3
    plane_angles: npt.NDArray[np.float32]
    _record: _native.Record = dataclasses.field(repr=False)

    def __reduce__(self) -> Tuple[Any, Tuple[_native.Record, str, List[str]]]:
        # The record pickles; the fields and the views are made anew from it.
        # The notes are the file's, not the record's: they go beside it.
        return _luminaire, (self._record, self.source_format, self.notes)

    @property
    def source_format(self) -> str:
        """The format the record was read from: "EULUMDAT", or "LM-63" for an
        LM-63 file read as its EULUMDAT form."""
        return str(self.__dict__.get("_source_format", "EULUMDAT"))

    @property
    def notes(self) -> List[str]:
        """What the record does not hold as an LM-63 file has it, as the
        program prints it on standard error when it converts the file: a
        keyword's text cut to the EULUMDAT field's length, a flux computed
        from the distribution, and the like (docs/lm63-input.md). Empty for
        an EULUMDAT file. A new list."""
        return list(self.__dict__.get("_notes", ()))

    def to_ldt(self) -> bytes:
        """The record as an EULUMDAT file, byte for byte what the program
        writes for an LM-63 input: every value on its line, CR LF line
        ends, the shortest numbers that read back as the same floats, so
        that :func:`read` of it gives this record again. Raises ValueError
        for a record it cannot write so (a text of more than 79 bytes or of
        more than one line, a NaN, a text that makes the file look like
        another kind)."""
        out = self._record.format_ldt()
        if out is None:
            raise ValueError("the record has no EULUMDAT form that reads back as it")
        return out

    def full(self) -> Tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]:
        """The intensities over the full circle: ``(c_angles, intensities)``,
        the file's C-angles (0 <= C < 360) and one row of ``gamma_count``
        values for each, in cd/klm, every plane filled in by the symmetry as
        the LM-63 output describes it. New arrays, which the caller may
        change."""
        return self._record.full()

    def __eq__(self, other: object) -> bool:
        # The record's state: texts as bytes, arrays as their floats' bytes.
        if not isinstance(other, Luminaire):
            return NotImplemented
        return bool(self._record.__getstate__() == other._record.__getstate__())

    __hash__ = None  # type: ignore[assignment]

    def _lamp_set(self, index: Any) -> int:
        """``index`` as a lamp set's number, or the error the program's words
        give: TypeError for no integer, IndexError for no such lamp set."""
        if isinstance(index, bool) or not hasattr(type(index), "__index__"):
            raise TypeError(f"a lamp set number is an integer, not {type(index).__name__}")
        number = operator.index(index)
        count = self.lamp_set_count
        if not 0 <= number < count:
            if count <= 0:
                raise IndexError(f"lamp set {number}: the file has no lamp set")
            raise IndexError(f"lamp set {number} is not 0 to {count - 1}")
        return number

    def to_ies(self, index: int = 0, source_path: StrPath = "lamp.ldt", lm63: int = 1995) -> bytes:
        """The LM-63 file of lamp set ``index``, quoting ``source_path``, in
        the edition ``lm63`` (1995, 2002 or 2019): byte for byte what the
        program writes for it. A large record is formatted with the GIL
        released. Raises TypeError for an index that is no integer,
        IndexError for one outside the lamp sets ("lamp set 3 is not 0 to
        1") and ValueError for another edition."""
        out = self._record.format_ies(self._lamp_set(index), source_path, _options(lm63))
        if out is None:
            raise MemoryError("out of memory")
        return out

    def candela(self, index: int = 0) -> npt.NDArray[np.float64]:
        """The intensities in candela with lamp set ``index``: the relative
        ``intensities`` (cd/klm) times ``intensity_factor`` times the lamp
        set's ``total_flux`` / 1000, as the LM-63 output's candela multiplier
        has it. A new float64 array of the intensities' shape."""
        lamps = self.lamp_sets[self._lamp_set(index)]
        multiplier = float(self.intensity_factor) * float(lamps.total_flux) * 0.001
        return self.intensities.astype(np.float64) * multiplier


_LAMP_SET_DOCS = _fields.LAMP_SET_DOCS
LampSet.__doc__ = (LampSet.__doc__ or "") + "\n\n    Fields:\n\n" + _fields_help(
    _LAMP_SET_DOCS, [f.name for f in dataclasses.fields(LampSet)])

Luminaire.__doc__ = (Luminaire.__doc__ or "") + "\n    Fields:\n\n" + _fields_help(
    _FIELD_DOCS, [f.name for f in dataclasses.fields(Luminaire)])


def convert(data: Buffer, path: StrPath = "lamp.ldt", lm63: int = 1995) -> Conversion:
    """Converts the EULUMDAT bytes ``data`` in memory as the program converts
    a file named ``path``: one LM-63 output per lamp set in the edition
    ``lm63`` (1995, 2002 or 2019, as ``--lm63``; ValueError for another),
    named as the program names it and quoting ``path``. An LM-63 file (by
    its content) gives its one EULUMDAT file, named ``path`` with the
    extension ``.ldt``. Never raises for bad
    bytes: a refusal is ``ok=False`` with the program's reason and line. A large
    input is read and formatted with the GIL released; for many small ones,
    :func:`convert_many` releases it once for them all."""
    return _conversion(*_native.convert(data, path, _options(lm63)))


def _conversion(code: int, line: int, reason: str, outputs: List[Tuple[str, bytes]],
                notes: List[str]) -> Conversion:
    # What the frozen dataclass's __init__ would do, at a fraction of the
    # cost: this runs under the GIL for every file.
    conversion = Conversion.__new__(Conversion)
    conversion.__dict__.update(ok=code == 0, error=_CODES[code], reason=reason, line=line,
                               outputs=outputs, notes=notes)
    return conversion


def convert_many(datas: Sequence[Buffer], path: Union[StrPath, Sequence[StrPath]] = "lamp.ldt",
                 lm63: int = 1995) -> List[Conversion]:
    """:func:`convert` on each buffer of ``datas``, with the GIL released once
    for them all: threads that each take a share of many small files convert
    in parallel. ``path`` is one path for every buffer, or a sequence of one
    path per buffer; ``lm63`` as for :func:`convert`. Every output of the
    list is held in memory until the call returns, so a list of many large
    files is better given in shares."""
    options = _options(lm63)
    if isinstance(datas, (bytes, bytearray, memoryview)):
        raise TypeError("convert_many takes a sequence of buffers, not one buffer: "
                        "convert(data) or convert_many([data])")
    paths = [path] if isinstance(path, (str, bytes, os.PathLike)) else list(path)
    return [_conversion(*result) for result in _native.convert_many(list(datas), paths, options)]


def read_many(datas: Sequence[Buffer]) -> List[Union[Luminaire, ReadError]]:
    """:func:`read` on each buffer of ``datas``, with the GIL released once
    for the parsing of them all: one entry per buffer, EULUMDAT or LM-63 by
    its content, the Luminaire (whose ``source_format`` says which) or the
    ReadError that refused it (returned, not raised)."""
    if isinstance(datas, (bytes, bytearray, memoryview)):
        raise TypeError("read_many takes a sequence of buffers, not one buffer: "
                        "read(data) or read_many([data])")
    return [_luminaire(record, source_format, notes) if record is not None
            else ReadError(reason, line, _CODES[code])
            for record, code, line, reason, source_format, notes in _native.parse_many(list(datas))]


def read(data: Buffer) -> Luminaire:
    """Reads the bytes ``data``, an EULUMDAT or an LM-63 file of any edition
    (told by its content), into a :class:`Luminaire`, whose
    ``source_format`` says which ("EULUMDAT" or "LM-63"; an LM-63 file fills
    the record as its EULUMDAT form, docs/lm63-input.md). Raises
    :class:`ReadError` with the program's reason and line on a refusal.
    A large input is parsed with the GIL released."""
    record, code, line, reason, source_format, notes = _native.parse(data)
    if record is None:
        raise ReadError(reason, line, _CODES[code])
    return _luminaire(record, source_format, notes)


@dataclasses.dataclass(frozen=True)
class ContainerMember:
    """One EULUMDAT or LM-63 member of a GLDF container (any zip archive),
    as :func:`read_gldf` gives it."""

    #: the member's name in the container: UTF-8 where the archive says so,
    #: else from its Unicode path field, else code page 437
    name: str
    #: the path its outputs are named after, as the program names them: the
    #: container's folder, then one safe file name of the container's name
    #: and the member's ("dir/product.gldf_ldc_lamp.ldt")
    path: str
    #: the member as the program names it in its messages and quotes it in
    #: the outputs: the container's path, "/" and ``name``
    source: str
    #: "EULUMDAT" or "LM-63", by the member's content
    source_format: str
    #: the member read, or the ReadError that refused it (as :func:`read`
    #: gives them)
    result: Union[Luminaire, ReadError]
    #: what the EULUMDAT form of an LM-63 member does not hold as it has it
    notes: List[str]
    #: the names of its outputs as the program writes them, per edition
    _names: "dict[int, List[str]]" = dataclasses.field(repr=False, compare=False)

    @property
    def ok(self) -> bool:
        """Whether the member was read (``result`` is a Luminaire)."""
        return isinstance(self.result, Luminaire)

    def outputs(self, lm63: int = 1995) -> List[Tuple[str, bytes]]:
        """The files the program writes for this member when it converts
        the container, as ``(name, bytes)`` in order: an EULUMDAT member's
        LM-63 files in the edition ``lm63`` (as :func:`convert`), an LM-63
        member's EULUMDAT file, named after ``path`` and quoting ``source``;
        a name an earlier member's output took (ignoring case) numbered, as
        the program numbers it (``lamp (2).ies``). Raises the member's
        ReadError when it was refused."""
        if not isinstance(self.result, Luminaire):
            raise self.result
        options = _options(lm63)
        outputs = self.result._record.outputs(self.path, self.source, self.source_format == "LM-63", options)
        return list(zip(self._names[options.lm63], (data for _, data in outputs)))


def read_gldf(data: Buffer, path: StrPath = "product.gldf") -> List[ContainerMember]:
    """Reads the GLDF container (any zip archive) whose bytes are ``data``:
    each member whose name ends in ``.ldt`` or ``.ies`` (in any case), in
    the order of their names, read as a file of its own, its ``path`` the
    one the program names its outputs after when converting a container at
    ``path``. One member refused leaves the others read: its ``result`` is
    the ReadError. Raises :class:`ReadError` for a container refused whole:
    no readable zip archive, none of those members, or beyond a limit
    against zip bombs (256 MiB of container or of unpacked members, 64 MiB
    for one member, 10,000 entries). A large container is read with the GIL
    released."""
    members, code, line, reason = _native.parse_gldf(data, path, list(_OPTIONS.values()))
    if members is None:
        raise ReadError(reason, line, _CODES[code])
    container = os.fsdecode(path)
    return [ContainerMember(name, member_path, f"{container}/{name}", source_format,
                            _luminaire(record, source_format, notes) if record is not None
                            else ReadError(member_reason, member_line, _CODES[member_code]), notes,
                            dict(zip(_OPTIONS, names)))
            for name, member_path, source_format, record, member_code, member_line, member_reason, notes, names
            in members]


def _luminaire(record: _native.Record, source_format: str = "EULUMDAT",
               notes: Sequence[str] = ()) -> Luminaire:
    """The Luminaire of a record: its fields, the arrays views into it."""
    fields = _native.fields(record)
    fields["lamp_sets"] = [LampSet(*s) for s in fields["lamp_sets"]]
    fields["_record"] = record
    if source_format != "EULUMDAT":
        fields["_source_format"] = source_format
    if notes:
        fields["_notes"] = tuple(notes)
    # What the frozen dataclass's __init__ would do with its 40 fields, at a
    # tenth of the cost (it sets them one by one through object.__setattr__).
    luminaire = Luminaire.__new__(Luminaire)
    luminaire.__dict__.update(fields)
    return luminaire


def convert_file(path: StrPath, lm63: int = 1995) -> List[Path]:
    """Converts the file at ``path`` as ``candorix --lm63=LM63 path`` does
    (the edition 1995, 2002 or 2019; ValueError for another) and returns the
    outputs written beside it, in order: an EULUMDAT file's LM-63 files, an
    LM-63 file's EULUMDAT file, or for a GLDF container (any zip archive,
    told by its content) those of each member named ``.ldt`` or ``.ies``,
    in the order of their names, named after the container and the member
    (``product.gldf_ldc_lamp.ies``). The same file layer as the program: the
    input opened without blocking (a FIFO or a device is refused), each
    output replacing its name whole or not at all, never over the input.
    Raises :class:`InputError` or :class:`OutputError` (both OSError,
    FileNotFoundError and the like too where the system gave the reason)
    with the program's reason; for a container whose members did not all
    convert, :class:`ContainerError` once every other member is converted.
    Runs with the GIL released."""
    result = _outcome(*_native.convert_files([path], _options(lm63))[0])
    if isinstance(result, ConvertFileError):
        raise result
    return result


def convert_files(
    paths: Iterable[StrPath], lm63: int = 1995
) -> List[Union[List[Path], ConvertFileError]]:
    """:func:`convert_file` on each of ``paths`` in turn, for a folder: one
    entry per path, the outputs written or the error that stopped that file
    (returned, not raised). The GIL is released once for all the files, so
    threads that each take a share of a folder convert in parallel with
    little waiting for the GIL. One path (a str, bytes or os.PathLike) is a
    TypeError: convert_file(path) or convert_files([path])."""
    if isinstance(paths, (str, bytes, bytearray, os.PathLike)):
        raise TypeError(f"convert_files takes an iterable of paths, not one path "
                        f"({type(paths).__name__}): convert_file(path) or convert_files([path])")
    options = _options(lm63)
    return [_outcome(*outcome) for outcome in _native.convert_files(paths, options)]


_Failure = Tuple[str, int, int, str, str, int]


def _outcome(written: List[str], failure: Optional[_Failure],
             members: List[Tuple[str, _Failure]]) -> Union[List[Path], ConvertFileError]:
    paths = [Path(name) for name in written]
    if failure is None:
        return paths
    error = _error_of(failure)
    error.written = paths
    if isinstance(error, ContainerError):
        error.failures = []
        for member, member_failure in members:
            failed = _error_of(member_failure)
            failed.member = member
            error.failures.append(failed)
    return error


def _error_of(failure: _Failure) -> ConvertFileError:
    """The error of a failure as the extension gives it; ``written`` is the
    caller's to set."""
    stage, code, line, reason, name, number = failure
    kind = {"read": InputError, "write": OutputError}.get(stage, ContainerError)
    error = _file_error(kind, number, reason, name)
    error.reason = reason
    error.written = []
    if isinstance(error, InputError):
        error.line = line
        error.code = _CODES[code]
    return error


def _file_error(kind: type, number: int, reason: str, name: str) -> ConvertFileError:
    """`kind` for `reason` about the file `name`; also FileNotFoundError,
    PermissionError... where the system's error number `number` has such a
    class."""
    if not number:
        error: ConvertFileError = kind(reason)
        error.strerror = reason
        error.filename = name
        return error
    builtin = type(OSError(number, reason))
    if builtin is not OSError:
        kind = _with_builtin(kind, builtin)
    return kind(number, reason, name)  # type: ignore[no-any-return]


_combined: "dict[tuple[type, type], type]" = {}


def _with_builtin(kind: type, builtin: type) -> type:
    key = (kind, builtin)
    if key not in _combined:
        _combined[key] = type(kind.__name__, (kind, builtin), {"__module__": __name__})
    return _combined[key]
