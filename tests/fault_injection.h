// Faults for file_faults_test, injected into the program's own code: the
// system calls of the file layer reach the wrappers in fault_injection.cc
// through the linker's --wrap, and allocations the tests' failing allocator.
#pragma once

#include "failing_allocator.h"

namespace candorix::test {

enum class Fault { kNone, kAllocation, kRead, kWrite, kClose, kRename, kInterrupt };

// What a child process injects: set before the run, and only there.
struct Injection {
  Fault fault = Fault::kNone;
  long at = 0;     // the call that fails, counting from 1
  long calls = 0;  // the calls of that kind so far
  bool fired = false;
  bool unnamedRefused = false;     // open with O_TMPFILE fails, as on FUSE
  bool linkRefused = false;        // linkat fails, as without /proc or AT_EMPTY_PATH
  int process = 0;                 // the process converting, where the interrupt goes
  bool attributesRefused = false;  // fsetxattr fails, as for attributes this user may not set
};
extern Injection gInjection;
// The allocation rule that fails the allocation gInjection names.
extern const AllocationRule kInjectedAllocationFaults;

}  // namespace candorix::test
