// Any bytes as an EULUMDAT file: the read never crashes, and a read that
// succeeds leaves a record whose arrays have exactly the sizes its counts
// give and whose texts are single lines of at most 79 characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "fuzz_support.h"

namespace candorix::fuzz {
namespace {

// Runs on header texts and lamp types alike. The view carries its length, so the NUL search also
// sees bytes past an embedded NUL, which a C string would hide.
void CheckText(std::string_view text) {
  Check(text.size() <= 79, "a text holds at most 79 characters");
  Check(text.find('\n') == std::string_view::npos, "a text holds no LF");
  Check(text.find('\0') == std::string_view::npos, "a text holds no NUL");
  Check(text.find('\x1a') == std::string_view::npos, "a text holds no 0x1A");
}

// Recomputes the stored row count from the symmetry, apart from the reader. With 24 C-planes,
// symmetries 0 to 4 give 24, 1, 13, 13 and 7.
std::int32_t ExpectedStoredPlanes(std::int32_t symmetry, std::int32_t cPlaneCount) {
  switch (symmetry) {
    case 0:
      return cPlaneCount;
    case 1:
      return 1;
    case 2:
    case 3:
      return cPlaneCount / 2 + 1;
    // Only symmetry 4 gets here, because CheckRecord rejects values outside 0 to 4 before calling.
    default:
      return cPlaneCount / 4 + 1;
  }
}

void CheckRecord(const LuminaireData& record, std::string_view input) {
  Check(record.symmetry >= 0 && record.symmetry <= 4, "symmetry 0 to 4");
  Check(record.storedPlaneCount == ExpectedStoredPlanes(record.symmetry, record.cPlaneCount),
        "stored planes follow from the symmetry");
  Check(record.storedPlaneCount <= record.cPlaneCount, "every stored row has its C-angle");
  Check(record.symmetry != 0 || record.cPlaneCount > 0, "symmetry 0 needs a C-plane");
  Check(record.symmetry != 3 || (record.cPlaneCount > 0 && record.cPlaneCount % 4 == 0),
        "symmetry 3 needs a multiple of 4 C-planes");
  Check(record.lampSetCount >= 0 &&
            record.lampSets.size() == static_cast<std::size_t>(record.lampSetCount),
        "one entry per lamp set");
  Check(record.cAngles.size() == static_cast<std::size_t>(record.cPlaneCount), "Mc C-angles");
  Check(record.gammaCount >= 0 &&
            record.gammaAngles.size() == static_cast<std::size_t>(record.gammaCount),
        "Ng gamma angles");
  Check(record.intensities.size() ==
            static_cast<std::size_t>(record.storedPlaneCount) * record.gammaAngles.size(),
        "Ng intensities per stored plane");
  // Every value takes a line of its own.
  const std::size_t values = 26 + 6 * record.lampSets.size() + 10 + record.cAngles.size() +
                             record.gammaAngles.size() + record.intensities.size();
  Check(values <= input.size(), "no more values than the input has bytes");

  for (const std::string* text : {&record.companyId, &record.reportNumber, &record.luminaireName,
                                  &record.luminaireNumber, &record.fileName, &record.dateUser}) {
    CheckText(*text);
  }
  // A byte-order mark at the start is no part of it.
  const std::string_view afterMark = input.starts_with("\xEF\xBB\xBF") ? input.substr(3) : input;
  Check(afterMark.starts_with(record.companyId), "line 1 is the input's first text");
  for (const LampSet& lamps : record.lampSets) {
    CheckText(lamps.lampType);
    Check(!lamps.lampType.starts_with(' ') && !lamps.lampType.starts_with('\t'),
          "a lamp type begins after its blanks");
  }
}

}  // namespace
}  // namespace candorix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace candorix::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  candorix::LuminaireData record;
  const candorix::ReadResult result = record.ParseEulumdat(input);
  if (result) {
    CheckRecord(record, input);
  } else {
    Check(!result.reason.empty(), "a refusal says why");
    // A file of another kind is refused as a whole; every other refusal of
    // bytes points at a line.
    const bool otherKind = result.error == candorix::ReadError::kLm63File ||
                           result.error == candorix::ReadError::kUtf16Text ||
                           result.error == candorix::ReadError::kCrOnlyLineEnds ||
                           result.error == candorix::ReadError::kXmlFile ||
                           result.error == candorix::ReadError::kGldfFile ||
                           result.error == candorix::ReadError::kZipArchive;
    Check(otherKind ? result.line == 0 : result.line >= 1, "a refusal of bytes names a line");
  }
  // The same bytes as a stream, in pieces whose sizes follow from the input,
  // read to the same result and the same record.
  Pieces pieces{input, std::size_t{1} + (size > 0 ? std::size_t{data[0]} % 97 : 0)};
  candorix::LuminaireData streamed;
  const candorix::ReadResult again =
      streamed.ReadEulumdat(candorix::ByteSource{Pieces::Read, &pieces, size});
  Check(again.error == result.error && again.line == result.line && again.reason == result.reason,
        "a stream reads as the same bytes in memory do");
  Check(!result || SameRecord(streamed, record), "a stream fills the same record");
  return 0;
}
