// The EULUMDAT writer against the EULUMDAT reader: for every .ldt file in
// the directories given that reads, FormatEulumdat of its record reads back
// as the same record, and formatting that gives the same bytes again.
//   eulumdat_round_trip DIR...
#include <filesystem>
#include <string>

#include "candorix/luminaire_data.h"
#include "record_difference.h"
#include "test_support.h"

namespace candorix::test {
namespace {

std::string Compare(const std::filesystem::path& input) {
  LuminaireData record;
  if (!record.ParseEulumdat(ReadFile(input.string()))) return "";  // refusals: the reader's tests
  std::string written;
  if (!record.FormatEulumdat(written)) return "FormatEulumdat refused the record\n";
  LuminaireData again;
  if (const ReadResult read = again.ParseEulumdat(written); !read) {
    return "the output does not read: " + std::to_string(read.line) + ": " + read.reason + "\n";
  }
  if (std::string difference = RecordDifference(record, again); !difference.empty()) {
    return "read back differently: " + difference + "\n";
  }
  std::string rewritten;
  if (!again.FormatEulumdat(rewritten) || rewritten != written)
    return "written differently again\n";
  return "";
}

}  // namespace
}  // namespace candorix::test

int main(int argc, char** argv) {
  return candorix::test::CompareEveryInput(argc, argv, candorix::test::Compare);
}
