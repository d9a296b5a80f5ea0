// candorix._native: the core's record, reader and writer, the container
// reader, and the command line's file layer and driver, for the Python
// package. Work that is worth
// it runs with the GIL released, so Python threads convert in parallel: a
// call on a large input, a call on many inputs, and file work; the input
// buffers stay exported (and so unchanged) meanwhile. A call on one small
// input keeps the GIL: giving it up and taking it back costs more than the
// conversion when other threads want it.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "candorix/gldf.h"
#include "candorix/lm63.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_options.h"
#include "candorix/output_path.h"
#include "convert_file.h"
#include "driver.h"
#include "files.h"
#include "record_rules.h"
#include "write_eulumdat.h"

namespace py = pybind11;
using candorix::LuminaireData;
using candorix::OutputOptions;

namespace {

// The bytes of any object with the buffer protocol (bytes, bytearray,
// memoryview, a contiguous NumPy array), held for the object's lifetime.
class Bytes {
 public:
  explicit Bytes(const py::handle& object) {
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes() { PyBuffer_Release(&view_); }
  std::string_view View() const {
    return {static_cast<const char*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }

 private:
  Py_buffer view_{};
};

// Inputs from this size on are read and formatted with the GIL released.
// Handing the GIL over and back costs some microseconds, and tens of them
// when many threads wait for it: more than a typical file of 6 KB takes (about
// 5 us), far less than one of 64 KB (about 50 us).
constexpr std::size_t kReleaseFrom = std::size_t{32} << 10;

// The GIL released for its lifetime when `release`, else kept.
class ReleasedIf {
 public:
  explicit ReleasedIf(bool release) {
    if (release) released_.emplace();
  }

 private:
  std::optional<py::gil_scoped_release> released_;
};

py::bytes ToBytes(std::string_view text) { return py::bytes(text.data(), text.size()); }

// A path as the file system's bytes (str, bytes or os.PathLike).
std::string FsPath(const py::handle& path) {
  PyObject* encoded = nullptr;
  if (PyUnicode_FSConverter(path.ptr(), &encoded) == 0) throw py::error_already_set();
  const py::object owned = py::reinterpret_steal<py::object>(encoded);
  return {PyBytes_AS_STRING(encoded), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded))};
}

// A path as Python shows file names: decoded as os.fsdecode does.
py::str FsName(std::string_view name) {
  PyObject* text =
      PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// Windows-1252 for the bytes 0x80 to 0x9F; its five unassigned bytes stand
// for the control characters of the same number, as Windows reads them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A text field as str: its bytes as UTF-8 where they are valid UTF-8, else
// as Windows-1252, which gives every byte a character.
py::str DecodeText(std::string_view bytes) {
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict");
  if (text != nullptr) return py::reinterpret_steal<py::str>(text);
  PyErr_Clear();
  std::u16string wide;
  wide.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    wide.push_back(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t{byte});
  }
  text = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(wide.data()),
                               static_cast<Py_ssize_t>(wide.size() * 2), "strict", nullptr);
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// A read-only NumPy view of `count` floats at `data` (shape `shape`) that
// keeps `owner` alive.
py::array FloatView(const float* data, std::vector<py::ssize_t> shape, const py::handle& owner) {
  py::array view(py::dtype::of<float>(), std::move(shape), {}, data, owner);
  py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return view;
}

// The outcome of a read as (code, line, reason), the reason never empty
// on a refusal.
py::tuple Refusal(const candorix::ReadResult& result) {
  const std::string_view reason = result.reason.empty() && !result
                                      ? std::string_view("out of memory")
                                      : std::string_view(result.reason);
  return py::make_tuple(static_cast<int>(result.error), result.line,
                        py::str(reason.data(), reason.size()));
}

// Notes as a list of str.
py::list NoteList(const std::vector<std::string>& notes) {
  py::list list;
  for (const std::string& note : notes) list.append(py::str(note));
  return list;
}

// Reads `bytes`, EULUMDAT or LM-63 by their content, into `record`; `notes`
// gets an LM-63 file's notes when it was read. Needs no GIL.
candorix::ReadResult ParseEither(std::string_view bytes, LuminaireData& record, bool& lm63,
                                 std::vector<std::string>& notes) {
  lm63 = candorix::DetectInputFormat(bytes) == candorix::InputFormat::kLm63;
  if (!lm63) return record.ParseEulumdat(bytes);
  candorix::Lm63Details details;
  candorix::ReadResult result = record.ParseLm63(bytes, details);
  if (result) notes = std::move(details.notes);
  return result;
}

// Parses `data`, EULUMDAT or LM-63 by its content, into a new record:
// (record or None, code, line, reason, "EULUMDAT" or "LM-63", notes).
py::tuple Parse(const py::handle& data) {
  const Bytes bytes(data);
  auto record = std::make_unique<LuminaireData>();
  candorix::ReadResult result;
  bool lm63 = false;
  std::vector<std::string> notes;
  {
    const ReleasedIf released(bytes.View().size() >= kReleaseFrom);
    result = ParseEither(bytes.View(), *record, lm63, notes);
  }
  const py::tuple refusal = Refusal(result);
  const py::str format(lm63 ? "LM-63" : "EULUMDAT");
  return py::make_tuple(result ? py::cast(std::move(record)) : py::none(), refusal[0], refusal[1],
                        refusal[2], format, NoteList(notes));
}

// The record as an EULUMDAT file, or None for one FormatEulumdat refuses.
py::object FormatLdt(const LuminaireData& record) {
  std::string out;
  bool formatted = false;
  {
    const ReleasedIf released(5 * record.intensities.size() >= kReleaseFrom);
    formatted = record.FormatEulumdat(out);
  }
  if (!formatted) return py::none();
  return ToBytes(out);
}

// A lamp set's values in record_fields.def's order, as the LampSet
// dataclass takes them: a text as str and bytes, a REAL_TEXT value as its
// number, its text and its bytes.
py::tuple LampSetFields(const candorix::LampSet& s) {
  py::list values;
#define CANDORIX_PY_LAMP_INTEGER_(member) values.append(s.member);
#define CANDORIX_PY_LAMP_TEXT_(member) \
  values.append(DecodeText(s.member)); \
  values.append(ToBytes(s.member));
#define CANDORIX_PY_LAMP_REAL_(member) values.append(s.member);
#define CANDORIX_PY_LAMP_REAL_TEXT_(member)  \
  values.append(s.member);                   \
  values.append(DecodeText(s.member##Text)); \
  values.append(ToBytes(s.member##Text));
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_PY_LAMP_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  return py::tuple(values);
}

// The record's values as record_fields.def lists them, for the package's
// check that its dataclasses follow the list: (kind, Python name, line,
// unit) for the header's, then ("LAMP_" kind, ...) for each lamp set's.
py::list FieldList() {
  py::list list;
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  list.append(py::make_tuple(#kind, #python, line, unit));
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  list.append(py::make_tuple("LAMP_" #kind, #python, line, unit));
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_LAMP_FIELD
  return list;
}

// Every field of a record, for the Python Luminaire: texts as (str, bytes),
// arrays as read-only views into the record.
py::dict Fields(const py::object& owner) {
  const auto& r = owner.cast<const LuminaireData&>();
  py::dict f;
  const auto text = [&f](const char* name, const std::string& value) {
    f[name] = DecodeText(value);
    f[(std::string(name) + "_bytes").c_str()] = ToBytes(value);
  };
  // The values record_fields.def lists, under their Python names: a text
  // as str and, under `<name>_bytes`, the file's bytes.
#define CANDORIX_PY_TEXT_(member, python) text(#python, r.member);
#define CANDORIX_PY_INTEGER_(member, python) f[#python] = r.member;
#define CANDORIX_PY_REAL_(member, python) f[#python] = r.member;
#define CANDORIX_PY_DERIVED_(member, python) f[#python] = r.member;
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_PY_##kind##_(member, python)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  py::list lampSets;
  for (const candorix::LampSet& s : r.lampSets) lampSets.append(LampSetFields(s));
  f["lamp_sets"] = lampSets;
  f["direct_ratios"] = FloatView(r.directRatios.data(), {10}, owner);
  f["c_angles"] = FloatView(r.cAngles.data(), {static_cast<py::ssize_t>(r.cAngles.size())}, owner);
  f["gamma_angles"] =
      FloatView(r.gammaAngles.data(), {static_cast<py::ssize_t>(r.gammaAngles.size())}, owner);
  const auto planes = static_cast<py::ssize_t>(r.storedPlaneCount);
  const auto gammas = static_cast<py::ssize_t>(r.gammaCount);
  const bool whole =
      static_cast<std::size_t>(planes) * static_cast<std::size_t>(gammas) == r.intensities.size();
  f["intensities"] =
      FloatView(r.intensities.data(), {whole ? planes : 0, whole ? gammas : 0}, owner);
  py::array_t<float> angles(static_cast<py::ssize_t>(whole ? planes : 0));
  for (py::ssize_t row = 0; row < angles.size(); ++row) {
    angles.mutable_at(row) = r.RowAngle(static_cast<std::int32_t>(row));
  }
  angles.attr("setflags")(py::arg("write") = false);
  f["plane_angles"] = angles;
  return f;
}

// The record over the full circle: (C-angles, intensities), one row of
// gamma_count values for each of the file's C-planes, each the stored row
// the core gives that plane.
py::tuple FullCircle(const LuminaireData& r) {
  const auto planes = static_cast<py::ssize_t>(r.cAngles.size());
  const auto gammas = static_cast<py::ssize_t>(r.gammaCount);
  py::array_t<float> angles(planes);
  std::copy(r.cAngles.begin(), r.cAngles.end(), angles.mutable_data());
  py::array_t<float> values({planes, gammas});
  float* out = values.mutable_data();
  for (py::ssize_t plane = 0; plane < planes; ++plane) {
    const candorix::FloatView row = r.FullRow(static_cast<std::int32_t>(plane));
    float* const at = out + plane * gammas;
    if (static_cast<py::ssize_t>(row.size()) == gammas) {
      std::copy(row.begin(), row.end(), at);
    } else {
      std::fill(at, at + gammas, 0.0f);  // never for a record the reader left
    }
  }
  return py::make_tuple(angles, values);
}

// The LM-63 file of one lamp set, quoting `source`; None when the
// index is outside the record.
py::object FormatIes(const LuminaireData& record, std::int32_t index, const py::handle& source,
                     const OutputOptions& options) {
  const std::string path = FsPath(source);
  std::string out;
  bool formatted = false;
  {
    // About 5 bytes of output per value.
    const ReleasedIf released(5 * record.intensities.size() >= kReleaseFrom);
    try {
      formatted = record.FormatIes(out, path, index, options);
    } catch (const std::bad_alloc&) {
      formatted = false;
    }
  }
  if (!formatted) {
    if (index < 0 || index >= record.lampSetCount) return py::none();
    throw std::bad_alloc();
  }
  return ToBytes(out);
}

// The outputs the program writes for `record` read from a file at `path`
// (an LM-63 file's when `fromLm63`), quoting `source`: [(name, bytes), ...]
// in order, names as OutputPath (or EulumdatOutputPath) gives them.
py::list RecordOutputs(const LuminaireData& record, const py::handle& path,
                       const py::handle& source, bool fromLm63, const OutputOptions& options) {
  const std::string namePath = FsPath(path);
  const std::string sourcePath = FsPath(source);
  py::list outputs;
  if (fromLm63) {
    const py::object text = FormatLdt(record);
    if (text.is_none())
      throw py::value_error("the record has no EULUMDAT form that reads back as it");
    outputs.append(py::make_tuple(FsName(candorix::EulumdatOutputPath(namePath)), text));
    return outputs;
  }
  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    outputs.append(
        py::make_tuple(FsName(candorix::OutputPath(namePath, i, record.lampSetCount, options)),
                       FormatIes(record, i, source, options)));
  }
  return outputs;
}

// One in-memory conversion: the read's outcome, (name, text) per lamp set
// and an LM-63 input's notes.
struct Converted {
  candorix::ReadResult result;
  std::vector<std::pair<std::string, std::string>> outputs;
  std::vector<std::string> notes;
};

// Converts `bytes` as the program converts a file at `path`. Needs no GIL.
void ConvertBytes(std::string_view bytes, const std::string& path, const OutputOptions& options,
                  Converted& out) {
  LuminaireData record;
  try {
    // An LM-63 file, by its content, gives its one EULUMDAT file.
    if (candorix::DetectInputFormat(bytes) == candorix::InputFormat::kLm63) {
      candorix::Lm63Details details;
      out.result = record.ParseLm63(bytes, details);
      if (out.result) out.result = candorix::CheckEulumdatConversion(record, details);
      if (out.result) {
        out.notes = std::move(details.notes);
        out.outputs.resize(1);
        out.outputs[0].first = candorix::EulumdatOutputPath(path);
        if (!record.FormatEulumdat(out.outputs[0].second)) throw std::bad_alloc();
      }
      return;
    }
    out.result = record.ParseEulumdat(bytes);
    if (out.result) {
      out.outputs.resize(static_cast<std::size_t>(record.lampSetCount));
      for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
        auto& [name, text] = out.outputs[static_cast<std::size_t>(i)];
        name = candorix::OutputPath(path, i, record.lampSetCount, options);
        if (!record.FormatIes(text, path, i, options)) throw std::bad_alloc();
      }
    }
  } catch (const std::bad_alloc&) {
    out.result = {};
    out.result.error = candorix::ReadError::kOutOfMemory;
    out.result.reason = "out of memory";
    out.outputs.clear();
    out.notes.clear();
  }
}

// A new reference from the C API, or the error it set as an exception.
py::object Checked(PyObject* object) {
  if (object == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(object);
}

// A conversion for Python: (code, line, reason, [(name, bytes), ...], notes). Each
// output's text is freed once it is copied: at most one copy more than the
// outputs themselves. Built with the C API directly: this runs under the GIL
// for every file, so it is what threads converting many small files wait for.
// The names of the outputs as str, the last one kept: the files of one
// convert_many call with one path all name their outputs alike.
class Names {
 public:
  py::object Of(const std::string& name) {
    if (!last_ || name != lastName_) {
      last_ = FsName(name);
      lastName_ = name;
    }
    return last_;
  }

 private:
  std::string lastName_;
  py::object last_;
};

py::tuple ConvertedTuple(Converted& converted, Names& names) {
  auto& outputs = converted.outputs;
  const py::object list = Checked(PyList_New(static_cast<Py_ssize_t>(outputs.size())));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string& text = outputs[i].second;
    const py::object name = names.Of(outputs[i].first);
    const py::object bytes =
        Checked(PyBytes_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    std::string().swap(outputs[i].second);
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i),
                    Checked(PyTuple_Pack(2, name.ptr(), bytes.ptr())).release().ptr());
  }
  const candorix::ReadResult& result = converted.result;
  const std::string_view reason = result.reason.empty() && !result
                                      ? std::string_view("out of memory")
                                      : std::string_view(result.reason);
  const py::object code = Checked(PyLong_FromLong(static_cast<long>(result.error)));
  const py::object line = Checked(PyLong_FromLongLong(result.line));
  const py::object text =
      Checked(PyUnicode_FromStringAndSize(reason.data(), static_cast<Py_ssize_t>(reason.size())));
  const py::list notes = NoteList(converted.notes);
  return py::reinterpret_steal<py::tuple>(
      Checked(PyTuple_Pack(5, code.ptr(), line.ptr(), text.ptr(), list.ptr(), notes.ptr()))
          .release());
}

// A member's name as str: its UTF-8, with any byte that is not UTF-8 kept
// as a lone surrogate, as os.fsdecode keeps it.
py::str MemberName(std::string_view name) {
  PyObject* text =
      PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// Reads the container whose bytes are `data` as ParseContainer does, its
// members' paths made from `source`: (None, code, line, reason) for a
// container refused whole, else (members, 0, 0, ""), each member (name,
// path, format, record or None, code, line, reason, notes, and for each of
// `editions` the paths of its outputs as the program writes them) in name
// order.
py::tuple ParseGldf(const py::handle& data, const py::handle& source,
                    const std::vector<OutputOptions>& editions) {
  const std::string path = FsPath(source);
  const Bytes bytes(data);
  std::vector<candorix::ContainerMember> members;
  candorix::ReadResult result;
  // The paths of the members' outputs as the program writes them, for each
  // of `editions`.
  std::vector<std::vector<std::vector<std::string>>> outputPaths;
  {
    const ReleasedIf released(bytes.View().size() >= kReleaseFrom);
    result = candorix::ParseContainer(bytes.View(), path, members);
    if (result) {
      for (const OutputOptions& options : editions) {
        outputPaths.push_back(candorix::ContainerOutputPaths(members, options));
      }
    }
  }
  const py::tuple refusal = Refusal(result);
  if (!result) return py::make_tuple(py::none(), refusal[0], refusal[1], refusal[2]);
  py::list list;
  for (std::size_t i = 0; i < members.size(); ++i) {
    candorix::ContainerMember& member = members[i];
    py::list names;
    for (const std::vector<std::vector<std::string>>& edition : outputPaths) {
      py::list ofEdition;
      for (const std::string& name : edition[i]) ofEdition.append(FsName(name));
      names.append(ofEdition);
    }
    const py::tuple outcome = Refusal(member.result);
    py::object record = py::none();
    if (member.result) record = py::cast(std::make_unique<LuminaireData>(std::move(member.record)));
    const py::list notes = NoteList(member.notes);
    const bool lm63 = member.format == candorix::InputFormat::kLm63;
    list.append(py::make_tuple(MemberName(member.name), FsName(member.path),
                               py::str(lm63 ? "LM-63" : "EULUMDAT"), record, outcome[0], outcome[1],
                               outcome[2], notes, names));
  }
  return py::make_tuple(list, 0, 0, py::str(""));
}

// Converts `data` in memory as the program converts a file at `source`.
py::tuple Convert(const py::handle& data, const py::handle& source, const OutputOptions& options) {
  const std::string path = FsPath(source);
  const Bytes bytes(data);
  Converted converted;
  {
    const ReleasedIf released(bytes.View().size() >= kReleaseFrom);
    ConvertBytes(bytes.View(), path, options, converted);
  }
  Names names;
  return ConvertedTuple(converted, names);
}

// The buffers of `objects`, held until the end.
std::vector<std::unique_ptr<Bytes>> AllBytes(const py::sequence& objects) {
  std::vector<std::unique_ptr<Bytes>> all;
  all.reserve(objects.size());
  for (const py::handle object : objects) all.push_back(std::make_unique<Bytes>(object));
  return all;
}

// Convert on each of `datas` with the GIL released once for them all, the
// path of each the one of `sources` in the same place, or the one path when
// `sources` has one.
py::list ConvertMany(const py::sequence& datas, const py::sequence& sources,
                     const OutputOptions& options) {
  if (sources.size() != 1 && sources.size() != datas.size()) {
    throw py::value_error("convert_many takes one path, or one path per buffer");
  }
  std::vector<std::string> paths;
  for (const py::handle source : sources) paths.push_back(FsPath(source));
  const std::vector<std::unique_ptr<Bytes>> all = AllBytes(datas);
  std::vector<Converted> converted(all.size());
  {
    const py::gil_scoped_release released;
    for (std::size_t i = 0; i < all.size(); ++i) {
      ConvertBytes(all[i]->View(), paths[paths.size() == 1 ? 0 : i], options, converted[i]);
    }
  }
  Names names;
  py::list results(converted.size());
  for (std::size_t i = 0; i < converted.size(); ++i) {
    results[i] = ConvertedTuple(converted[i], names);
  }
  return results;
}

// Parse on each of `datas` with the GIL released once for them all: each
// EULUMDAT or LM-63 by its content, as Parse reads it.
py::list ParseMany(const py::sequence& datas) {
  const std::vector<std::unique_ptr<Bytes>> all = AllBytes(datas);
  std::vector<std::unique_ptr<LuminaireData>> records;
  std::vector<candorix::ReadResult> results(all.size());
  std::vector<bool> lm63(all.size());
  std::vector<std::vector<std::string>> notes(all.size());
  records.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) records.push_back(std::make_unique<LuminaireData>());
  {
    const py::gil_scoped_release released;
    for (std::size_t i = 0; i < all.size(); ++i) {
      bool isLm63 = false;
      results[i] = ParseEither(all[i]->View(), *records[i], isLm63, notes[i]);
      lm63[i] = isLm63;
    }
  }
  py::list parsed(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const py::tuple refusal = Refusal(results[i]);
    parsed[i] = py::make_tuple(results[i] ? py::cast(std::move(records[i])) : py::none(),
                               refusal[0], refusal[1], refusal[2],
                               py::str(lm63[i] ? "LM-63" : "EULUMDAT"), NoteList(notes[i]));
  }
  return parsed;
}

// What one file's conversion tells along the way: each output as it is put
// in place, and each member of a container that failed, with its outcome.
// Filled with the GIL released; memory that runs out while it is filled is
// remembered and raised as MemoryError once the conversion is over.
struct FileReport {
  struct MemberFailure {
    std::string member;
    candorix::platform::Outcome outcome;
  };
  std::vector<std::string> written;
  std::vector<MemberFailure> failures;
  bool outOfMemory = false;

  static void Announce(void* context, std::string_view output) noexcept {
    auto* report = static_cast<FileReport*>(context);
    try {
      report->written.emplace_back(output);
    } catch (const std::bad_alloc&) {
      report->outOfMemory = true;
    }
  }
  static void Report(void* context, std::string_view member,
                     const candorix::platform::Outcome& outcome) noexcept {
    if (outcome) return;
    auto* report = static_cast<FileReport*>(context);
    try {
      report->failures.push_back({std::string(member), outcome});
    } catch (const std::bad_alloc&) {
      report->outOfMemory = true;
    }
  }
};

// A failure for Python: (stage, code, line, reason, name, errno): the stage
// "read", "write" or "members" (a container some of whose members failed),
// the read's code for an input, the system's error number where the system
// refused; `name` the file concerned.
py::tuple FailureTuple(const candorix::platform::Outcome& outcome, const std::string& name) {
  using candorix::platform::Stage;
  const std::string_view reason = outcome.Reason();
  const char* stage = outcome.stage == Stage::kInput    ? "read"
                      : outcome.stage == Stage::kOutput ? "write"
                                                        : "members";
  return py::make_tuple(stage, static_cast<int>(outcome.readError), outcome.line,
                        py::str(reason.data(), reason.size()), FsName(name), outcome.systemError);
}

// One file's outcome for Python: ([written names], failure or None, [(member,
// failure), ...]): the outputs in the order they were put in place, the
// failure as FailureTuple gives it, and for a container each member that
// failed, named as the container's path, "/" and the member's name.
py::tuple FileOutcome(const std::string& path, const candorix::platform::Outcome& outcome,
                      const FileReport& report) {
  using candorix::platform::Stage;
  if (report.outOfMemory) throw std::bad_alloc();
  py::list names;
  for (const std::string& name : report.written) names.append(FsName(name));
  py::list members;
  for (const FileReport::MemberFailure& failure : report.failures) {
    members.append(py::make_tuple(FsName(failure.member),
                                  FailureTuple(failure.outcome, failure.outcome.path)));
  }
  if (outcome) return py::make_tuple(names, py::none(), members);
  // A container's own failure concerns the container.
  const bool whole = outcome.stage == Stage::kMembers;
  return py::make_tuple(names, FailureTuple(outcome, whole ? path : outcome.path), members);
}

// ConvertFile for each of `paths` in turn with the GIL released once for
// them all: a thread that converts many files gives the GIL up once, not
// twice per file. Returns one FileOutcome per path.
py::list ConvertFiles(const py::iterable& pathObjects, const OutputOptions& options) {
  std::vector<std::string> paths;
  for (const py::handle path : pathObjects) paths.push_back(FsPath(path));
  std::vector<candorix::platform::Outcome> outcomes(paths.size());
  std::vector<FileReport> reports(paths.size());
  {
    const py::gil_scoped_release released;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const candorix::platform::Announcer announcer{&FileReport::Announce, &reports[i]};
      const candorix::platform::MemberReporter reporter{&FileReport::Report, &reports[i]};
      (void)candorix::platform::ConvertFile(paths[i], options, outcomes[i], &announcer, &reporter);
    }
  }
  py::list results(outcomes.size());
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    results[i] = FileOutcome(paths[i], outcomes[i], reports[i]);
  }
  return results;
}

// The program itself on `arguments` (the first is the program's name):
// its messages on file descriptors 1 and 2, its files, its status.
int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const py::gil_scoped_release released;
  candorix::platform::PrepareProcess();
  return candorix::RunCandorix(static_cast<int>(arguments.size()), argv.data());
}

// Seconds for `repeat` ParseEulumdat calls on `data`, for the benchmark's
// comparison of read() with the core in the same process.
double TimeParse(const py::handle& data, int repeat) {
  const Bytes bytes(data);
  const py::gil_scoped_release released;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeat; ++i) {
    LuminaireData record;
    if (!record.ParseEulumdat(bytes.View())) return -1.0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds for `repeat` in-memory conversions of `data` as convert_many makes
// them, without the Python objects: the part of its work that runs with the
// GIL released, for the benchmark.
double TimeConvert(const py::handle& data, int repeat, const OutputOptions& options) {
  const Bytes bytes(data);
  const py::gil_scoped_release released;
  const std::string path = "lamp.ldt";
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeat; ++i) {
    Converted converted;
    ConvertBytes(bytes.View(), path, options, converted);
    if (!converted.result) return -1.0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A record's values for pickling: its fields in the record's order, texts
// as bytes, arrays as their floats' little-endian bytes.
constexpr int kStateVersion = 3;

py::bytes FloatBytes(std::span<const float> values) {
  std::string bytes(values.size() * sizeof(float), '\0');
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto word = std::bit_cast<std::uint32_t>(values[i]);
    for (std::size_t b = 0; b < 4; ++b, word >>= 8)
      bytes[4 * i + b] = static_cast<char>(word & 0xFF);
  }
  return ToBytes(bytes);
}

std::vector<float> FloatsOf(const py::handle& object) {
  const auto bytes = object.cast<std::string>();
  if (bytes.size() % sizeof(float) != 0)
    throw py::value_error("a record's array is not whole floats");
  std::vector<float> values(bytes.size() / sizeof(float));
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint32_t word = 0;
    for (std::size_t b = 4; b-- > 0;)
      word = word << 8 | static_cast<unsigned char>(bytes[4 * i + b]);
    values[i] = std::bit_cast<float>(word);
  }
  return values;
}

py::tuple RecordState(const LuminaireData& r) {
  py::list lampSets;
  for (const candorix::LampSet& s : r.lampSets) {
    py::list values;
#define CANDORIX_STATE_LAMP_INTEGER_(member) values.append(s.member);
#define CANDORIX_STATE_LAMP_TEXT_(member) values.append(ToBytes(s.member));
#define CANDORIX_STATE_LAMP_REAL_(member) values.append(s.member);
#define CANDORIX_STATE_LAMP_REAL_TEXT_(member) \
  values.append(s.member);                     \
  values.append(ToBytes(s.member##Text));
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_STATE_LAMP_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
    lampSets.append(py::tuple(values));
  }
  // The header's values in record_fields.def's order, texts as bytes.
  return py::make_tuple(kStateVersion,
#define CANDORIX_STATE_TEXT_(member) ToBytes(r.member),
#define CANDORIX_STATE_INTEGER_(member) r.member,
#define CANDORIX_STATE_REAL_(member) r.member,
#define CANDORIX_STATE_DERIVED_(member) r.member,
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_STATE_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
                        lampSets, FloatBytes(r.directRatios), FloatBytes(r.cAngles),
                        FloatBytes(r.gammaAngles), FloatBytes(r.intensities));
}

// The record of a pickled state; refuses one that the reader could not have
// left (arrays that don't match the counts), which formatting relies on.
LuminaireData RecordFromState(const py::tuple& state) {
  // The header's values, the lamp sets, four arrays: one more than the
  // version and the header.
  constexpr std::size_t kHeader = 0
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) +1
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
      ;
  constexpr std::size_t kLampSet = 0
#define CANDORIX_STATE_LAMP_COUNT_INTEGER_ 1
#define CANDORIX_STATE_LAMP_COUNT_TEXT_ 1
#define CANDORIX_STATE_LAMP_COUNT_REAL_ 1
#define CANDORIX_STATE_LAMP_COUNT_REAL_TEXT_ 2
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  +CANDORIX_STATE_LAMP_COUNT_##kind##_
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
      ;
  if (state.size() != 1 + kHeader + 5 || state[0].cast<int>() != kStateVersion) {
    throw py::value_error("not the state of a candorix record");
  }
  LuminaireData r;
  std::size_t i = 1;
  const auto next = [&state, &i]() { return state[i++]; };
#define CANDORIX_FROM_STATE_TEXT_(member) r.member = next().cast<std::string>();
#define CANDORIX_FROM_STATE_INTEGER_(member) r.member = next().cast<std::int32_t>();
#define CANDORIX_FROM_STATE_REAL_(member) r.member = next().cast<float>();
#define CANDORIX_FROM_STATE_DERIVED_(member) r.member = next().cast<std::int32_t>();
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_FROM_STATE_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  for (const py::handle entry : next().cast<py::list>()) {
    const auto t = entry.cast<py::tuple>();
    if (t.size() != kLampSet) {
      throw py::value_error("not the state of a candorix record");
    }
    candorix::LampSet& s = r.lampSets.emplace_back();
    std::size_t j = 0;
#define CANDORIX_FROM_LAMP_INTEGER_(member) s.member = t[j++].cast<std::int32_t>();
#define CANDORIX_FROM_LAMP_TEXT_(member) s.member = t[j++].cast<std::string>();
#define CANDORIX_FROM_LAMP_REAL_(member) s.member = t[j++].cast<float>();
#define CANDORIX_FROM_LAMP_REAL_TEXT_(member) \
  s.member = t[j++].cast<float>();            \
  s.member##Text = t[j++].cast<std::string>();
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_FROM_LAMP_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  }
  const std::vector<float> ratios = FloatsOf(next());
  r.cAngles = FloatsOf(next());
  r.gammaAngles = FloatsOf(next());
  r.intensities = FloatsOf(next());
  // The reader's own rule for a record every lamp set can be written from.
  if (ratios.size() != r.directRatios.size() || !candorix::ConsistentRecord(r)) {
    throw py::value_error("the state of a candorix record whose arrays don't match its counts");
  }
  std::copy(ratios.begin(), ratios.end(), r.directRatios.begin());
  return r;
}

}  // namespace

PYBIND11_MODULE(_native, m) {
  m.doc() = "The Candorix core for the candorix package (use the package, not this module).";
  // The outputs' options, made by the package and passed down to the writer.
  // The package checks the values before they get here.
  py::class_<OutputOptions>(m, "OutputOptions")
      .def(py::init<>())
      .def_property(
          "lm63", [](const OutputOptions& o) { return static_cast<int>(o.lm63); },
          [](OutputOptions& o, int year) { o.lm63 = static_cast<candorix::Lm63Edition>(year); })
      .def_readwrite("file_generation_type", &OutputOptions::fileGenerationType);
  py::class_<LuminaireData>(m, "Record")
      .def("format_ies", &FormatIes, py::arg("index"), py::arg("source_path"), py::arg("options"))
      .def("format_ldt", &FormatLdt)
      .def("outputs", &RecordOutputs, py::arg("path"), py::arg("source_path"), py::arg("from_lm63"),
           py::arg("options"))
      .def("full", &FullCircle)
      .def_readonly("lamp_set_count", &LuminaireData::lampSetCount)
      .def(py::pickle(&RecordState, &RecordFromState));
  m.def("parse", &Parse, py::arg("data"));
  m.def("parse_gldf", &ParseGldf, py::arg("data"), py::arg("source_path"), py::arg("editions"));
  m.def("fields", &Fields, py::arg("record"));
  m.def("field_list", &FieldList);
  m.def("convert", &Convert, py::arg("data"), py::arg("source_path"), py::arg("options"));
  m.def("convert_many", &ConvertMany, py::arg("datas"), py::arg("source_paths"),
        py::arg("options"));
  m.def("parse_many", &ParseMany, py::arg("datas"));
  m.def("convert_files", &ConvertFiles, py::arg("paths"), py::arg("options"));
  m.def("run_program", &RunProgram, py::arg("arguments"));
  m.def("time_parse", &TimeParse, py::arg("data"), py::arg("repeat"));
  m.def("time_convert", &TimeConvert, py::arg("data"), py::arg("repeat"), py::arg("options"));
}
