// The bundled example converts, end to end, through the real binary.
#include <gtest/gtest.h>

#include "test_support.h"

namespace candorix::test {
namespace {

TEST(Example, ConvertsToOneFile) {
  TempDir dir;
  WriteFile(dir / "linea1200.ldt", ReadFile(CANDORIX_SOURCE_DIR "/examples/linea1200.ldt"));
  const RunResult run = RunCandorixBinary({"linea1200.ldt"}, dir.path());
  EXPECT_EQ(run.out, "IESNA file linea1200.ies written\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"linea1200.ies", "linea1200.ldt"}));
  EXPECT_EQ(ReadFile(dir / "linea1200.ies").substr(0, 18), "IESNA:LM-63-1995\r\n");
}

}  // namespace
}  // namespace candorix::test
