// Any bytes as an LM-63 file: the read never crashes; a read that succeeds
// leaves a record the EULUMDAT reader's rules allow, whose angles ascend as
// the LM-63 file's must, that holds no more values than the input has
// bytes, and that goes through EULUMDAT and back unchanged; a stream reads
// as the same bytes in memory do; the C interface converts it exactly when
// its EULUMDAT form holds it, with the same notes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/candorix.h"
#include "candorix/luminaire_data.h"
#include "fuzz_support.h"

namespace candorix::fuzz {
namespace {

void CheckRecord(const LuminaireData& r, std::string_view input) {
  Check(r.symmetry >= 0 && r.symmetry <= 4, "symmetry 0 to 4");
  Check(r.lampSetCount == 1 && r.lampSets.size() == 1, "one lamp set");
  Check(r.cAngles.size() == static_cast<std::size_t>(r.cPlaneCount), "Mc C-angles");
  Check(r.gammaAngles.size() == static_cast<std::size_t>(r.gammaCount) && r.gammaCount > 0,
        "Ng gamma angles");
  Check(r.intensities.size() ==
            static_cast<std::size_t>(r.storedPlaneCount) * static_cast<std::size_t>(r.gammaCount),
        "Ng intensities per stored plane");
  // Every value of the file takes at least one byte; the C-planes are at
  // most the full circle of its horizontal angles.
  Check(r.gammaAngles.size() + r.intensities.size() / 2 <= input.size(),
        "no more values than the input has bytes");
  for (std::size_t i = 0; i < r.gammaAngles.size(); ++i) {
    Check(r.gammaAngles[i] >= 0.0f && r.gammaAngles[i] <= 180.0f, "gamma angles within 0 to 180");
    Check(i == 0 || r.gammaAngles[i] > r.gammaAngles[i - 1], "gamma angles ascend");
  }
  Check(!r.cAngles.empty() && r.cAngles.front() == 0.0f, "the C-planes begin at 0");
  for (std::size_t i = 1; i < r.cAngles.size(); ++i) {
    Check(r.cAngles[i] > r.cAngles[i - 1] && r.cAngles[i] < 360.0f, "C-angles ascend below 360");
  }
  for (const float value : r.intensities) Check(std::isfinite(value), "finite intensities");
  Check(std::isfinite(r.lampSets[0].totalFlux) && r.lampSets[0].totalFlux > 0.0f,
        "a positive flux");
}

// Whether a text of the record could make its EULUMDAT file look like
// another kind to the EULUMDAT reader (LM-63, XML, zip, UTF-16, CR line
// ends), or begin with a byte-order mark, which it takes for no text.
bool LooksLikeAnotherKind(const LuminaireData& r) {
  for (const std::string* text :
       {&r.companyId, &r.reportNumber, &r.luminaireName, &r.luminaireNumber, &r.fileName,
        &r.dateUser, &r.lampSets[0].lampType}) {
    if (text->find("TILT=") != std::string::npos || text->find('\r') != std::string::npos ||
        text->find('<') != std::string::npos) {
      return true;
    }
  }
  const std::string_view first = r.companyId;
  return first.starts_with("IES") || first.starts_with("PK") || first.starts_with("\xEF\xBB\xBF") ||
         first.starts_with("\xFF\xFE") || first.starts_with("\xFE\xFF");
}

// The record as its EULUMDAT file gives it back: each control byte of a text
// but TAB written as a space, a lamp type after its blanks.
LuminaireData AsWritten(LuminaireData r) {
  const auto space = [](std::string& text) {
    for (char& c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) c = ' ';
    }
  };
  for (std::string* text : {&r.companyId, &r.reportNumber, &r.luminaireName, &r.luminaireNumber,
                            &r.fileName, &r.dateUser}) {
    space(*text);
  }
  for (LampSet& lamps : r.lampSets) {
    space(lamps.lampType);
    lamps.lampType.erase(0, lamps.lampType.find_first_not_of(" \t"));
    space(lamps.colourAppearanceText);
    space(lamps.colourRenderingText);
  }
  return r;
}

// The C interface's conversion of an input it takes for LM-63: read exactly
// when its EULUMDAT form holds the light and can be written, with the
// reader's notes, none after a refusal.
void CheckConversion(std::string_view input, bool converts, const Lm63Details& details) {
  candorix_conversion* conversion =
      candorix_convert_any(input.data(), input.size(), "fuzz.ies", 8, nullptr);
  Check(conversion != nullptr, "a conversion is null only when memory runs out");
  Check(candorix_ok(conversion) == (converts ? 1 : 0), "converted exactly when EULUMDAT holds it");
  Check(candorix_input_is_lm63(conversion) == (converts ? 1 : 0), "an LM-63 input says so");
  const std::size_t count = candorix_note_count(conversion);
  Check(count == (converts ? details.notes.size() : 0), "the reader's notes, none after a refusal");
  for (std::size_t i = 0; i <= count; ++i) {
    std::size_t size = 1;
    const char* note = candorix_note(conversion, i, &size);
    if (i == count) {
      Check(note == nullptr && size == 0, "no note beyond the last");
    } else {
      Check(note != nullptr && std::string_view(note, size) == details.notes[i] && note[size] == 0,
            "a note as the reader made it");
    }
  }
  candorix_free(conversion);
}

}  // namespace
}  // namespace candorix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace candorix::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  candorix::LuminaireData record;
  candorix::Lm63Details details;
  const candorix::ReadResult result = record.ParseLm63(input, details);
  bool converts = false;
  if (result) {
    CheckRecord(record, input);
    converts = static_cast<bool>(candorix::CheckEulumdatForm(details));
    // Through EULUMDAT and back to the same record, and on to LM-63.
    std::string ldt;
    const bool formatted = record.FormatEulumdat(ldt);
    converts = converts && formatted;
    if (formatted) {
      candorix::LuminaireData again;
      Check(static_cast<bool>(again.ParseEulumdat(ldt)), "the EULUMDAT form reads");
      Check(SameRecord(again, AsWritten(record)), "the EULUMDAT form reads as the same record");
    } else {
      Check(LooksLikeAnotherKind(record), "only texts the reader would mistake keep EULUMDAT out");
    }
    std::string ies;
    Check(record.FormatIes(ies, "fuzz.ies", 0), "the record has an LM-63 form");
  } else {
    Check(!result.reason.empty(), "a refusal says why");
    Check(result.line >= 1, "a refusal of bytes names a line");
  }
  Pieces pieces{input, std::size_t{1} + (size > 0 ? std::size_t{data[0]} % 97 : 0)};
  candorix::LuminaireData streamed;
  candorix::Lm63Details streamedDetails;
  const candorix::ReadResult again =
      streamed.ReadLm63(candorix::ByteSource{Pieces::Read, &pieces, size}, streamedDetails);
  Check(again.error == result.error && again.line == result.line && again.reason == result.reason,
        "a stream reads as the same bytes in memory do");
  Check(!result || SameRecord(streamed, record), "a stream fills the same record");
  Check(!result || streamedDetails.notes == details.notes, "a stream gives the same notes");
  if (candorix::DetectInputFormat(input) == candorix::InputFormat::kLm63) {
    CheckConversion(input, converts, details);
  }
  return 0;
}
