// The wrappers and the allocation rule behind fault_injection.h. Standard
// input, output and error are the test's own: no faults there.
#include "fault_injection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <new>

namespace candorix::test {
// Assigned in the forked child only, so in the test process itself `fault` stays kNone, the
// refusal flags stay false and the wrappers pass every call on.
Injection gInjection;
}  // namespace candorix::test

namespace {

using candorix::test::Fault;
using candorix::test::gInjection;

// Counts only calls of the chosen kind and fires once. With `at` 3, the first two matching calls
// bring `calls` to 1 and 2 and pass, the third sets `fired` and fails, and later ones return
// before counting.
bool Hit(Fault fault) {
  if (gInjection.fault != fault || gInjection.fired) return false;
  if (++gInjection.calls != gInjection.at) return false;
  gInjection.fired = true;
  return true;
}

// An interrupt right after the Nth file system call of any kind, sent to
// the process converting also from a helper it started.
void AfterCall() {
  if (Hit(Fault::kInterrupt)) {
    (void)(gInjection.process != 0 ? ::kill(gInjection.process, SIGINT) : ::raise(SIGINT));
  }
}

}  // namespace

namespace candorix::test {
// Asked inside operator new, so Hit must not allocate: it would ask this rule again.
const AllocationRule kInjectedAllocationFaults{
    [](void*, std::size_t) { return Hit(Fault::kAllocation); }, nullptr};
}  // namespace candorix::test

extern "C" {
// The linker's --wrap binds these names to the real functions; C linkage keeps the names
// unmangled, as it needs.
ssize_t __real_read(int fd, void* buffer, std::size_t size);
ssize_t __real_write(int fd, const void* buffer, std::size_t size);
int __real_close(int fd);
int __real_renameat(int from, const char* old, int to, const char* name);
int __real_linkat(int from, const char* old, int to, const char* name, int flags);
int __real_openat(int at, const char* path, int flags, ...);
int __real_fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags);

ssize_t __wrap_read(int fd, void* buffer, std::size_t size) {
  // The descriptor is tested first, so calls on the standard streams don't advance the count.
  if (fd > 2 && Hit(Fault::kRead)) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = __real_read(fd, buffer, size);
  if (fd > 2) AfterCall();
  return got;
}

ssize_t __wrap_write(int fd, const void* buffer, std::size_t size) {
  if (fd > 2 && Hit(Fault::kWrite)) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t wrote = __real_write(fd, buffer, size);
  if (fd > 2) AfterCall();
  return wrote;
}

// A failed close has still closed the descriptor, as on Linux.
int __wrap_close(int fd) {
  const int closed = __real_close(fd);
  // Asked after the real close, so an injected EIO leaks no descriptor.
  if (fd > 2 && Hit(Fault::kClose)) {
    errno = EIO;
    return -1;
  }
  if (fd > 2) AfterCall();
  return closed;
}

int __wrap_renameat(int from, const char* old, int to, const char* name) {
  if (Hit(Fault::kRename)) {
    errno = EACCES;
    return -1;
  }
  const int renamed = __real_renameat(from, old, to, name);
  AfterCall();
  return renamed;
}

int __wrap_linkat(int from, const char* old, int to, const char* name, int flags) {
  // A standing condition, not a counted fault: every call fails and `fired` stays false.
  if (gInjection.linkRefused) {
    errno = (flags & AT_EMPTY_PATH) != 0 ? EPERM : ENOENT;
    return -1;
  }
  const int linked = __real_linkat(from, old, to, name, flags);
  AfterCall();
  return linked;
}

int __wrap_fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags) {
  // No AfterCall on either path, so this call is no interrupt point.
  if (gInjection.attributesRefused) {
    errno = EPERM;
    return -1;
  }
  return __real_fsetxattr(fd, name, value, size, flags);
}

int __wrap_openat(int at, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const auto mode = static_cast<mode_t>(va_arg(rest, unsigned int));
  va_end(rest);
  // O_TMPFILE contains the O_DIRECTORY bit, so all its bits are compared; a plain nonzero test
  // would also refuse opening directories.
  if (gInjection.unnamedRefused && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = __real_openat(at, path, flags, mode);
  AfterCall();
  return fd;
}
}
