# Generated from include/candorix/record_fields.def by cmake/generate_record_fields.py;
# do not edit (the build's target record_fields writes it anew).
"""The record's values as dataclass fields, in file order, with their help."""
from __future__ import annotations

import dataclasses


@dataclasses.dataclass(frozen=True, eq=False)
class LuminaireFields:
    """The header's values of a Luminaire."""

    company_id: str  #: line 1
    company_id_bytes: bytes
    type_indicator: int  #: line 2
    symmetry: int  #: line 3: 0 to 4
    c_plane_count: int  #: line 4: Mc
    c_plane_step: float  #: line 5, degrees
    gamma_count: int  #: line 6: Ng
    gamma_step: float  #: line 7, degrees
    report_number: str  #: line 8
    report_number_bytes: bytes
    luminaire_name: str  #: line 9
    luminaire_name_bytes: bytes
    luminaire_number: str  #: line 10
    luminaire_number_bytes: bytes
    file_name: str  #: line 11
    file_name_bytes: bytes
    date_user: str  #: line 12
    date_user_bytes: bytes
    luminaire_length: int  #: line 13, mm
    luminaire_width: int  #: line 14, mm
    luminaire_height: int  #: line 15, mm
    area_length: int  #: line 16, mm
    area_width: int  #: line 17, mm
    area_height_c0: int  #: line 18, mm
    area_height_c90: int  #: line 19, mm
    area_height_c180: int  #: line 20, mm
    area_height_c270: int  #: line 21, mm
    downward_flux_fraction: float  #: line 22, percent
    light_output_ratio: float  #: line 23, percent
    intensity_factor: float  #: line 24
    tilt: float  #: line 25, degrees
    lamp_set_count: int  #: line 26: n
    stored_plane_count: int  #: C-planes whose intensities are stored


@dataclasses.dataclass(frozen=True)
class LampSetFields:
    """The values of a LampSet."""

    lamp_count: int  #: negative in files that give absolute photometry
    lamp_type: str
    lamp_type_bytes: bytes
    total_flux: float  #: lumen
    colour_appearance: float  #: the number its line begins with (4000 for "4000K", 0 for "nw")
    colour_appearance_text: str  #: the line as the file has it, such as "nw/4000K"
    colour_appearance_text_bytes: bytes
    colour_rendering: float  #: the number its line begins with (1 for "1B/85")
    colour_rendering_text: str  #: the line as the file has it, such as "1B/85"
    colour_rendering_text_bytes: bytes
    wattage: float  #: including ballast


FIELD_DOCS = {
    "company_id": "line 1: the company identification",
    "type_indicator": "line 2: the type indicator (1 point source with symmetry about the vertical axis, 2 linear, 3 point source with another symmetry)",
    "symmetry": "line 3: the symmetry indicator, 0 to 4",
    "c_plane_count": "line 4: the number of C-planes, Mc",
    "c_plane_step": "line 5, degrees: the distance between C-planes",
    "gamma_count": "line 6: the number of intensities per C-plane, Ng",
    "gamma_step": "line 7, degrees: the distance between intensities",
    "report_number": "line 8: the measurement report number",
    "luminaire_name": "line 9: the luminaire name",
    "luminaire_number": "line 10: the luminaire number",
    "file_name": "line 11: the file name",
    "date_user": "line 12: the date and user",
    "luminaire_length": "line 13, mm: the length (or diameter) of the luminaire",
    "luminaire_width": "line 14, mm: the width of the luminaire (0 for a round one)",
    "luminaire_height": "line 15, mm: the height of the luminaire",
    "area_length": "line 16, mm: the length (or diameter) of the luminous area",
    "area_width": "line 17, mm: the width of the luminous area (0 for a round one)",
    "area_height_c0": "line 18, mm: the height of the luminous area at C0",
    "area_height_c90": "line 19, mm: the height of the luminous area at C90",
    "area_height_c180": "line 20, mm: the height of the luminous area at C180",
    "area_height_c270": "line 21, mm: the height of the luminous area at C270",
    "downward_flux_fraction": "line 22, percent: the downward flux fraction",
    "light_output_ratio": "line 23, percent: the light output ratio",
    "intensity_factor": "line 24, no unit: the conversion factor for the intensities",
    "tilt": "line 25, degrees: the tilt of the luminaire during measurement",
    "lamp_set_count": "line 26: the number of lamp sets, n",
    "stored_plane_count": "from the symmetry: the C-planes whose intensities are stored",
}

LAMP_SET_DOCS = {
    "lamp_count": "the first line, no unit: the number of lamps (negative for absolute photometry)",
    "lamp_type": "the second line: the lamp type, without its leading blanks",
    "total_flux": "the third line, lumen: the total luminous flux of the lamps",
    "colour_appearance": "the fourth line: the colour appearance (a colour temperature in K, as the number that begins the line)",
    "colour_appearance_text": "the fourth line as the file has it, such as \"nw/4000K\"",
    "colour_rendering": "the fifth line: the colour rendering group or index, as the number that begins the line",
    "colour_rendering_text": "the fifth line as the file has it, such as \"1B/85\"",
    "wattage": "the sixth line, W: the wattage including the ballast",
}
