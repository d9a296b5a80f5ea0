// LuminaireData::ParseEulumdat and ReadEulumdat: the EULUMDAT lines in their
// fixed order, from memory or from a stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "input_kind.h"
#include "line_reader.h"
#include "number_conversion.h"
#include "read_reasons.h"
#include "record_rules.h"

namespace candorix {
namespace {

// A stream is read in windows of this size.
constexpr std::size_t kWindowSize = std::size_t{64} << 10;

// Arrays are reserved for at most this many entries before their values
// are read. An array that fills it, in a file whose size is known, then takes
// at once what the rest of the file can hold (every value takes a byte), up
// to its count, so a true count is reserved once more and no more; where the
// size is unknown, or that much can't be had, it grows geometrically as
// values arrive. Memory follows what the file holds, never a count alone: a
// count that the file's bytes could hold but its lines don't costs no more
// than this first reserve. A table of 65,536 intensities fits without moving.
constexpr std::size_t kFirstReserve = std::size_t{1} << 16;
// Values are read into an array this many at a time.
constexpr std::size_t kPiece = 512;

// The value `offset` places after the one `first` names: in a row of
// `rowWidth` values, or in one run when that is 0.
Missing Nth(Missing first, std::size_t offset, std::size_t rowWidth) {
  if (rowWidth == 0) {
    first.index += static_cast<std::int64_t>(offset);
  } else {
    const std::size_t column = static_cast<std::size_t>(first.index - 1) + offset % rowWidth;
    first.plane += static_cast<std::int64_t>(offset / rowWidth + column / rowWidth);
    first.index = static_cast<std::int64_t>(column % rowWidth) + 1;
  }
  return first;
}

// Reads the values of one file line by line. Every getter returns false when
// the input ends (or fails) before the line it needs, after noting what was
// missing.
class ValueReader {
 public:
  explicit ValueReader(LineReader& lines) : lines_(lines) {}

  bool Text(std::string& field, Missing what) {
    std::string_view text;
    if (!lines_.Next(text)) return Ended(what);
    field.assign(text);
    return true;
  }
  bool LampType(std::string& field, Missing what) {
    std::string_view text;
    if (!lines_.Next(text)) return Ended(what);
    field.assign(SkipBlanks(text));
    return true;
  }
  bool Integer(std::int32_t& field, Missing what) {
    std::string_view text;
    if (!lines_.Next(text)) return Ended(what);
    field = ParseInteger(text);
    return true;
  }
  bool Real(float& field, Missing what) {
    if (const std::size_t length = ParsePlainRealLine(lines_.Rest(), field); length != 0) {
      lines_.Skip(length, 1);
      return true;
    }
    std::string_view text;
    if (!lines_.Next(text)) return Ended(what);
    field = ParseReal(text);
    return true;
  }
  // A real value and its line's text as the file has it.
  bool RealWithText(float& field, std::string& text, Missing what) {
    std::string_view line;
    if (!lines_.Next(line)) return Ended(what);
    field = ParseReal(line);
    text.assign(line);
    return true;
  }
  // `count` values into `values`; `what` names the first. Its index counts
  // on through them, or, with a `rowWidth`, its index within each row of
  // that many values and its plane from row to row.
  bool Reals(float* values, std::size_t count, Missing what, std::size_t rowWidth = 0) {
    std::size_t i = 0;
    while (i < count) {
      // The plain lines in one go, then one line the general way.
      std::size_t used = 0;
      const std::size_t taken = ParsePlainRealLines(lines_.Rest(), values + i, count - i, used);
      lines_.Skip(used, taken);
      i += taken;
      if (i == count) break;
      if (!Real(values[i], Nth(what, i, rowWidth))) return false;
      ++i;
    }
    return true;
  }
  // `count` values into `values`, grown as they arrive; numbered as Reals
  // numbers them.
  bool RealArray(std::vector<float>& values, std::size_t count, Missing what,
                 std::size_t rowWidth = 0) {
    values.clear();
    values.reserve(std::min(count, kFirstReserve));
    while (values.size() < count) {
      const std::size_t start = values.size();
      if (start == values.capacity()) Grow(values, count);
      // Cleared a few at a time, each piece just before it is filled.
      values.resize(std::min(std::min(count, values.capacity()), start + kPiece));
      if (!Reals(values.data() + start, values.size() - start, Nth(what, start, rowWidth),
                 rowWidth)) {
        return false;
      }
    }
    return true;
  }

  // Whether `values` further values (each `linesPerValue` lines) can still be
  // in the input: every line takes at least one byte.
  bool CanHold(std::uint64_t values, std::uint64_t linesPerValue = 1) const {
    return values * linesPerValue <= lines_.Remaining();
  }

  const Missing& missing() const { return missing_; }

 private:
  // Room for more of the `count` values of the full array `values`: what the
  // rest of a file of known size can hold, else twice as many.
  void Grow(std::vector<float>& values, std::size_t count) const {
    const std::size_t size = values.size();
    if (lines_.SizeKnown()) {
      const std::uint64_t room = std::max<std::uint64_t>(lines_.Remaining(), 1);
      const std::size_t target =
          count - size <= room ? count : size + static_cast<std::size_t>(room);
      try {
        values.reserve(target);
        return;
      } catch (const std::bad_alloc&) {
        // Grown as the values arrive instead.
      }
    }
    values.reserve(2 * size);
  }

  bool Ended(const Missing& what) {
    missing_ = what;
    return false;
  }

  LineReader& lines_;
  Missing missing_;
};

// Fills `record` from `lines`; the record is reset first.
ReadResult ReadRecord(LuminaireData& record, LineReader& lines) {
  record = LuminaireData();
  // A file of another kind is refused for what it is, before any of its
  // lines is taken for an EULUMDAT value.
  const InputKind kind = DetectInputKind(lines.Peek(kInputHeadSize));
  if (kind != InputKind::kEulumdat && lines.ReadError() == 0) return NotEulumdatResult(kind);
  ValueReader in(lines);
  LuminaireData& r = record;
  const auto ended = [&] {
    if (lines.ReadError() != 0) {
      ReadResult result =
          Failure(ReadError::kSystem, lines.LinesRead() + 1, SystemErrorText(lines.ReadError()));
      result.systemError = lines.ReadError();
      return result;
    }
    return Failure(ReadError::kEndsBefore, lines.LinesRead() + 1, EndsBeforeText(in.missing()));
  };

  // Lines 1 to 26, as record_fields.def lists them.
#define CANDORIX_READ_TEXT_(member, Name) &&in.Text(r.member, {Field::k##Name})
#define CANDORIX_READ_INTEGER_(member, Name) &&in.Integer(r.member, {Field::k##Name})
#define CANDORIX_READ_REAL_(member, Name) &&in.Real(r.member, {Field::k##Name})
#define CANDORIX_READ_DERIVED_(member, Name)
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_READ_##kind##_(member, Name)
  const bool header = true
#include "candorix/record_fields.def"
      ;
#undef CANDORIX_FIELD
  if (!header) return ended();

  // A count must be positive or zero and fit in what is left of the input.
  const auto checkCount = [&](std::int64_t count, std::uint64_t linesPerValue, Field field,
                              std::int64_t line, ReadResult& failure) {
    if (count < 0) {
      failure = Failure(ReadError::kNegativeCount, line, NegativeCountText(field, count));
      return false;
    }
    if (!in.CanHold(static_cast<std::uint64_t>(count), linesPerValue)) {
      failure = Failure(ReadError::kTooManyValues, line, TooManyValuesText(field, count));
      return false;
    }
    return true;
  };
  ReadResult failure;

  // Six lines for each lamp set.
  if (!checkCount(r.lampSetCount, 6, Field::kLampSetCount, 26, failure)) return failure;
  const auto lampSetCount = static_cast<std::size_t>(r.lampSetCount);
  r.lampSets.reserve(std::min(lampSetCount, kFirstReserve / 64));
  for (std::int64_t number = 1; r.lampSets.size() < lampSetCount; ++number) {
    LampSet& lamps = r.lampSets.emplace_back();
    // Six lines, as record_fields.def lists them.
#define CANDORIX_READ_LAMP_INTEGER_(member, Name) \
  &&in.Integer(lamps.member, {Field::k##Name, number})
#define CANDORIX_READ_LAMP_TEXT_(member, Name) &&in.LampType(lamps.member, {Field::k##Name, number})
#define CANDORIX_READ_LAMP_REAL_(member, Name) &&in.Real(lamps.member, {Field::k##Name, number})
#define CANDORIX_READ_LAMP_REAL_TEXT_(member, Name) \
  &&in.RealWithText(lamps.member, lamps.member##Text, {Field::k##Name, number})
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_READ_LAMP_##kind##_(member, Name)
    const bool read = true
#include "candorix/record_fields.def"
        ;
#undef CANDORIX_LAMP_FIELD
    if (!read) {
      return ended();
    }
  }

  if (!in.Reals(r.directRatios.data(), r.directRatios.size(), {Field::kDirectRatio, 1})) {
    return ended();
  }

  if (!checkCount(r.cPlaneCount, 1, Field::kCPlaneCount, 4, failure)) return failure;
  if (!in.RealArray(r.cAngles, static_cast<std::size_t>(r.cPlaneCount), {Field::kCAngle, 1})) {
    return ended();
  }

  if (!checkCount(r.gammaCount, 1, Field::kGammaCount, 6, failure)) return failure;
  if (!in.RealArray(r.gammaAngles, static_cast<std::size_t>(r.gammaCount),
                    {Field::kGammaAngle, 1})) {
    return ended();
  }

  // The symmetry is checked only now, after the gamma angles, by the rules
  // the writer relies on.
  r.storedPlaneCount = StoredPlanes(r.symmetry, r.cPlaneCount);
  switch (BrokenPlaneRule(r.symmetry, r.cPlaneCount)) {
    case PlaneRule::kNone:
      break;
    case PlaneRule::kBadSymmetry:
      return Failure(ReadError::kBadSymmetry, 3, BadSymmetryText(r.symmetry));
    case PlaneRule::kNoCPlanes:
      return Failure(ReadError::kNoCPlanes, 4, TooFewCPlanesText(0, 1, 0));
    case PlaneRule::kTooFewCPlanes:
      return Failure(ReadError::kTooFewCPlanes, 4,
                     TooFewCPlanesText(r.symmetry, r.storedPlaneCount, r.cPlaneCount));
    case PlaneRule::kSymmetryThreePlanes:
      return Failure(ReadError::kSymmetryThreePlanes, 4, SymmetryThreePlanesText(r.cPlaneCount));
  }

  const std::int64_t values = std::int64_t{r.storedPlaneCount} * r.gammaCount;
  if (!checkCount(values, 1, Field::kIntensities, 6, failure)) return failure;
  // One run of values, a missing one named by its plane.
  if (!in.RealArray(r.intensities, static_cast<std::size_t>(values), {Field::kIntensity, 1, 1},
                    static_cast<std::size_t>(r.gammaCount))) {
    return ended();
  }
  return {};
}

ReadResult Read(LuminaireData& record, LineReader& lines) {
  try {
    return ReadRecord(record, lines);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(lines.LinesRead() + 1);
  }
}

}  // namespace

ReadResult LuminaireData::ParseEulumdat(std::string_view bytes) noexcept {
  LineReader lines(bytes);
  return Read(*this, lines);
}

ReadResult LuminaireData::ReadEulumdat(const ByteSource& source) noexcept {
  if (source.read == nullptr) return ParseEulumdat({});
  std::unique_ptr<char[]> window;
  try {
    window.reset(new char[kWindowSize]);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(1);
  }
  LineReader lines(source, window.get(), kWindowSize);
  return Read(*this, lines);
}

}  // namespace candorix
