// The command line's file layer on POSIX systems: inputs opened without
// blocking, outputs replaced whole through a temporary file and a rename,
// and the signals that would otherwise end a conversion half done.
//
// On Linux the new file has no name while it is written (O_TMPFILE) and
// gets its temporary name only once complete, just before the rename.
#include "files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace candorix::app {
namespace {

// The temporary file being written (one at a time), for the signal handler:
// set and cleared with the interrupting signals blocked, read by the handler
// only.
char gTemporaryPath[PATH_MAX];
volatile std::sig_atomic_t gTemporaryActive = 0;

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary file, then ends the process by the same signal with
// its default action, as if there had been no handler.
extern "C" void RemoveTemporaryAndDie(int signalNumber) {
  if (gTemporaryActive != 0) (void)::unlink(gTemporaryPath);
  (void)std::signal(signalNumber, SIG_DFL);
  (void)::raise(signalNumber);  // delivered as soon as the handler returns
}

// Blocks the interrupting signals for its lifetime, so that the handler sees
// the temporary file either not yet created or created and recorded.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kInterruptingSignals) sigaddset(&set, s);
    (void)::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { (void)::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

bool Fail(std::string& reason, int error) {
  reason = std::strerror(error);
  return false;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// The directory part of `path`, up to and including its last slash, or "".
std::string_view DirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Follows `path` through symbolic links to the name that is no link (it may
// not exist yet). A relative link target counts from the link's directory.
// Returns 0, or the system's error number.
int FinalTarget(const std::string& path, std::string& target, struct stat& info, bool& exists) {
  target = path;
  // As many links as the kernel itself follows in one lookup.
  for (int hops = 0; hops <= 40; ++hops) {
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      return 0;
    }
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    for (;;) {
      const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
      if (length < 0) return errno;
      if (static_cast<std::size_t>(length) < link.size()) {
        link.resize(static_cast<std::size_t>(length));
        break;
      }
      link.resize(2 * link.size());  // the link changed since lstat
    }
    if (link.empty()) return ENOENT;
    if (link.front() != '/') link.insert(0, DirectoryOf(target));
    target = std::move(link);
  }
  return ELOOP;
}

// Twelve characters from the system's random source (the clock and the
// process number when it has none), for a name no other run picks.
void AppendRandomSuffix(std::string& name) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char bytes[12];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    auto mix = static_cast<unsigned long long>(now.tv_nsec) ^
               (static_cast<unsigned long long>(::getpid()) << 32) ^
               static_cast<unsigned long long>(now.tv_sec);
    for (unsigned char& b : bytes) {
      mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  for (const unsigned char b : bytes) name += kDigits[b % 36];
}

// Records `path` as the temporary file the signal handler removes.
void RecordTemporary(const std::string& path) {
  std::memcpy(gTemporaryPath, path.c_str(), path.size() + 1);
  gTemporaryActive = 1;
}

// A name for a temporary file beside `target`: hidden, with the target's
// name and a random part. Empty when the whole path would be too long.
std::string TemporaryName(const std::string& target) {
  const std::string_view directory = DirectoryOf(target);
  std::string_view base = std::string_view(target).substr(directory.size());
  // Room for the dots, the random part and ".tmp" within a name's 255 bytes.
  if (base.size() > 200) base = base.substr(0, 200);
  std::string name;
  name.reserve(directory.size() + base.size() + 18);
  name.append(directory).append(".").append(base).append(".");
  AppendRandomSuffix(name);
  name.append(".tmp");
  if (name.size() >= sizeof gTemporaryPath) name.clear();
  return name;
}

// Opens a new file without a name in the directory of `target`, where the
// system can (Linux: O_TMPFILE), into `handle`. A process ended even by
// SIGKILL while writing it leaves nothing behind, and creating it does not
// lock the directory. Returns false where the system can't.
bool CreateUnnamed(const std::string& target, std::intptr_t& handle) {
#ifdef O_TMPFILE
  const std::string_view directory = DirectoryOf(target);
  const int fd = ::open(directory.empty() ? "." : std::string(directory).c_str(),
                        O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  handle = fd;
  return true;
#else
  (void)target;
  (void)handle;
  return false;
#endif
}

// Links the unnamed file `fd` as a temporary file beside `target`, recorded
// in `temporary`. Returns 0 or the system's error number.
int NameUnnamed(int fd, const std::string& target, std::string& temporary) {
#ifdef O_TMPFILE
  // Without the capability AT_EMPTY_PATH asks for, the link goes through
  // the descriptor's name in /proc.
  const std::string viaProc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt <= 100; ++attempt) {
    std::string name = TemporaryName(target);
    if (name.empty()) return ENAMETOOLONG;
    const SignalsBlocked blocked;
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
        ((errno == ENOENT || errno == EPERM) &&
         ::linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
      temporary = std::move(name);
      RecordTemporary(temporary);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
#else
  (void)fd;
  (void)target;
  (void)temporary;
  return EBADF;
#endif
}

// Links the complete unnamed file `fd` as `target` itself, which did not
// exist: one step, and never over a file another run put there meanwhile.
bool LinkUnnamedAs(int fd, const std::string& target) {
#ifdef O_TMPFILE
  const SignalsBlocked blocked;
  if (::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT && errno != EPERM) return false;
  const std::string viaProc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
#else
  (void)fd;
  (void)target;
  return false;
#endif
}

// A descriptor that holds the file `target` names, or -1.
int OpenReplaced(const std::string& target) {
#ifdef O_PATH
  return ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
  (void)target;
  return -1;
#endif
}

}  // namespace

InputFile::~InputFile() {
  if (handle_ >= 0) (void)::close(static_cast<int>(handle_));
}

bool InputFile::Open(const std::string& path, std::string& reason) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
  // check below then refuses it. It has no effect on regular files.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(reason, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    (void)::close(fd);
    return Fail(reason, error);
  }
  if (!S_ISREG(info.st_mode)) {
    (void)::close(fd);
    reason = "not a regular file";
    return false;
  }
  handle_ = fd;
  identity_ = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::int64_t InputFile::Read(char* buffer, std::size_t capacity) {
  if (handle_ < 0) return -EBADF;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, capacity);
    if (got >= 0) return got;
    if (errno != EINTR) return -errno;
  }
}

OutputFile::~OutputFile() {
  if (handle_ >= 0) (void)::close(static_cast<int>(handle_));
  if (!temporary_.empty()) {
    const SignalsBlocked blocked;
    (void)::unlink(temporary_.c_str());
    gTemporaryActive = 0;
  }
}

bool OutputFile::Create(const std::string& path, const FileIdentity& input, std::string& reason) {
  struct stat info {};
  bool exists = false;
  if (const int error = FinalTarget(path, target_, info, exists); error != 0) {
    return Fail(reason, error);
  }
  if (exists) {
    // A FIFO, device, socket or directory is left alone, never opened.
    if (!S_ISREG(info.st_mode)) {
      reason = "not a regular file";
      return false;
    }
    if (FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)} == input) {
      reason = "leads to the input file";
      return false;
    }
    // A file this user could not have written keeps its contents, as when it
    // was opened for writing in place.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(reason, errno);
  }

  replacing_ = exists;
  if (!CreateUnnamed(target_, handle_)) {
    // Created exclusively: an existing name, a link among them, is never
    // opened. Another run's temporary file has another random part.
    for (int attempt = 0;; ++attempt) {
      std::string name = TemporaryName(target_);
      if (name.empty()) return Fail(reason, ENAMETOOLONG);
      const SignalsBlocked blocked;
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        handle_ = fd;
        temporary_ = std::move(name);
        RecordTemporary(temporary_);
        break;
      }
      if (errno != EEXIST || attempt == 100) return Fail(reason, errno);
    }
  }
  if (exists) {
    // The replaced file's owner (where this user may give it) and mode; a
    // new file has 0666 less the umask from its creation.
    const int fd = static_cast<int>(handle_);
    if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
        ::fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Another owner is kept only where this user may give it.
    }
    if (::fchmod(fd, info.st_mode & 07777) != 0) return Fail(reason, errno);
  }
  error_ = 0;
  return true;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  if (handle_ < 0 && error_ == 0) error_ = EBADF;
  while (error_ == 0 && size != 0) {
    const ssize_t wrote = ::write(static_cast<int>(handle_), data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error_ = wrote < 0 ? errno : EIO;
      break;
    }
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return error_ == 0;
}

bool OutputFile::Commit(std::string& reason) {
  if (handle_ < 0) return Fail(reason, error_ != 0 ? error_ : EBADF);
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  // A complete unnamed file for a name that did not exist takes the name
  // directly. Should the close then report a late write error, the name is
  // taken back while it still holds this file.
  if (error_ == 0 && temporary_.empty() && !replacing_ && LinkUnnamedAs(fd, target_)) {
    struct stat written {};
    const bool known = ::fstat(fd, &written) == 0;
    if (::close(fd) == 0) return true;
    const int error = errno;
    struct stat now {};
    if (known && ::lstat(target_.c_str(), &now) == 0 && now.st_dev == written.st_dev &&
        now.st_ino == written.st_ino) {
      (void)::unlink(target_.c_str());
    }
    return Fail(reason, error);
  }
  // An unnamed file gets its temporary name now that it is complete.
  if (error_ == 0 && temporary_.empty()) error_ = NameUnnamed(fd, target_, temporary_);
  // A failed write, or one that shows only when the file is closed (a full
  // disk on a network file system), keeps the target as it was.
  if (::close(fd) != 0 && error_ == 0) error_ = errno;
  if (error_ != 0) return Fail(reason, error_);
  // The replaced file stays open across the rename, so that freeing it (its
  // blocks, its inode) happens at the close below, not within the rename
  // while the directory is locked against every other run writing there.
  const int replaced = OpenReplaced(target_);
  const SignalsBlocked blocked;
  const bool renamed = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  const int error = errno;
  if (renamed) {
    temporary_.clear();
    gTemporaryActive = 0;
  }
  if (replaced >= 0) (void)::close(replaced);
  return renamed || Fail(reason, error);
}

void WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

void PrepareProcess() {
  // A closed standard descriptor would be reused by the next file opened;
  // /dev/null takes its place so that no message can land in a file.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        (void)::dup2(null, fd);
        (void)::close(null);
      }
    }
  }
  // A closed pipe or a file size limit makes a write fail instead.
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndDie;
  sigemptyset(&action.sa_mask);
  for (const int s : kInterruptingSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (const int s : kInterruptingSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the process (nohup, a background
    // job) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    (void)::sigaction(s, &action, nullptr);
  }
}

}  // namespace candorix::app
