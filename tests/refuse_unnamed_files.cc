// Linked into a second build of the file layer's tests: every test there
// runs as on a file system without unnamed files, so the output goes
// through a named temporary file from the start.
#include <cstdio>
#include <cstdlib>

#include "test_support.h"

namespace {

const bool kRefused = [] {
  if (candorix::test::RefuseUnnamedFiles()) return true;
  std::fputs("cannot refuse unnamed files in this process\n", stderr);
  std::abort();
}();

}  // namespace
