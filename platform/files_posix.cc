// The file layer's steps on POSIX systems: inputs opened without blocking,
// output names followed link by link relative to open directories, new files
// written beside their targets and put in place by a link or a rename, and
// the signals that would otherwise end a conversion half done.
//
// On Linux the new file has no name while it is written (O_TMPFILE): a new
// output is linked as its name once complete, a replacement gets a temporary
// name just before the rename. Elsewhere, and where the file system can't,
// it is created under its temporary name from the start.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#if __has_include(<sys/random.h>)
#include <sys/random.h>
#endif
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif
#if defined(__linux__) && __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
#define CANDORIX_XATTR 1
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "file_steps.h"

namespace candorix::platform {
namespace {

// Whether PrepareProcess installed the handlers: only then is the new file
// recorded for them, so that the library alone keeps no global state.
bool gHandlersInstalled = false;

// The temporary file being written (one at a time), for the signal handler:
// its directory and name there, set and cleared with the interrupting
// signals blocked, read by the handler only.
char gTemporaryName[NAME_MAX + 1];
volatile std::sig_atomic_t gTemporaryDirectory = AT_FDCWD;
volatile std::sig_atomic_t gTemporaryActive = 0;

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary file, then ends the process by the same signal with
// its default action, as if there had been no handler.
extern "C" void RemoveTemporaryAndDie(int signalNumber) {
  if (gTemporaryActive != 0) (void)::unlinkat(gTemporaryDirectory, gTemporaryName, 0);
  (void)std::signal(signalNumber, SIG_DFL);
  (void)::raise(signalNumber);  // delivered as soon as the handler returns
}

sigset_t InterruptingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kInterruptingSignals) sigaddset(&set, s);
  return set;
}

// Blocks the interrupting signals for its lifetime once their handlers are
// installed, so that a handler sees the temporary file either not yet
// created or created and recorded.
class SignalsBlocked {
 public:
  SignalsBlocked() : active_(gHandlersInstalled) {
    if (!active_) return;
    const sigset_t set = InterruptingSignals();
    (void)::pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() {
    if (active_) (void)::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  bool active_;
  sigset_t saved_;
};

void RecordTemporary(int directory, const std::string& name) {
  if (!gHandlersInstalled) return;
  std::memcpy(gTemporaryName, name.c_str(), name.size() + 1);
  gTemporaryDirectory = directory;
  gTemporaryActive = 1;
}

void ForgetTemporary() {
  if (gHandlersInstalled) gTemporaryActive = 0;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// As many links as the kernel itself follows in one lookup.
constexpr int kMaxLinks = 40;

// A directory opened only to take steps in it: no read permission needed.
#ifdef O_PATH
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Splits `path` at its last slash: the directory part (empty for none, "/"
// for the root) and the name after it.
void Split(std::string_view path, std::string& directory, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    directory.clear();
    name.assign(path);
    return;
  }
  directory.assign(path.substr(0, slash == 0 ? 1 : slash));
  name.assign(path.substr(slash + 1));
}

void Close(int& directory) {
  if (directory >= 0) (void)::close(directory);
  directory = AT_FDCWD;
}

// Whether `entry` of the directory `directory` belongs to neither this user
// nor the directory's owner while the directory is sticky and everyone may
// write it: where the kernel's protected_symlinks and protected_regular
// would refuse to follow or open it.
bool Foreign(int directory, const struct stat& entry) {
  const uid_t user = ::geteuid();
  if (entry.st_uid == user) return false;
  struct stat info {};
  // "." rather than fstat: the working directory has no descriptor here.
  if (::fstatat(directory, ".", &info, 0) != 0) return true;
  return (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0 &&
         entry.st_uid != info.st_uid;
}

// The target of the link `name` in `directory`, or an error.
int ReadLink(int directory, const std::string& name, std::size_t size, std::string& link) {
  link.assign(size + 1, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(directory, name.c_str(), link.data(), link.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) < link.size()) {
      link.resize(static_cast<std::size_t>(length));
      return 0;
    }
    link.resize(2 * link.size());  // the link changed since it was looked at
  }
}

// Opens the directory `path` relative to `at` one component at a time,
// following each symbolic link itself under the owner rules, as the kernel
// would with protected_symlinks: into `opened`, which is `at` itself for a
// path of no components (the working directory needs no descriptor of its
// own). `links` counts the links followed. Returns 0 or the error number;
// sets `foreign`, leaving `opened` at -1, where another user's link in a
// shared directory was met.
int OpenDirectory(int at, std::string_view path, int& links, bool& foreign, int& opened) {
  opened = -1;
  int current = at;
  const auto release = [&] {
    if (current != at) Close(current);
  };
  if (!path.empty() && path.front() == '/') {
    current = ::open("/", kDirectoryFlags);
    if (current < 0) return errno;
  }
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string component(path.substr(start, end - start));
    start = end + 1;
    if (component.empty() || component == ".") continue;
    int next = -1;
    struct stat info {};
    if (component != ".." &&
        ::fstatat(current, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      int error = 0;
      std::string link;
      if (Foreign(current, info)) {
        foreign = true;
      } else if (++links > kMaxLinks) {
        error = ELOOP;
      } else if ((error = ReadLink(current, component, static_cast<std::size_t>(info.st_size),
                                   link)) == 0) {
        error = link.empty() ? ENOENT : OpenDirectory(current, link, links, foreign, next);
      }
      if (error != 0 || foreign) {
        release();
        return error;
      }
    } else {
      // Not a link a moment ago: should it be one now, the open fails.
      next = ::openat(current, component.c_str(), kDirectoryFlags | O_NOFOLLOW);
      if (next < 0) {
        const int error = errno;
        release();
        return error;
      }
    }
    if (next != current) {
      release();
      current = next;
    }
  }
  opened = current;
  return 0;
}

// Opens the directory `path` in one step where no component of it is a
// symbolic link, which is then the same directory OpenDirectory reaches
// (the owner rules concern links only). Returns false, with nothing open,
// where a link is met, the system can't, or anything fails: OpenDirectory
// then takes the path a component at a time, with its own errors.
bool OpenDirectoryWithoutLinks(const std::string& path, int& opened) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  if (path.empty()) {
    opened = AT_FDCWD;
    return true;
  }
  open_how how{};
  how.flags = static_cast<std::uint64_t>(kDirectoryFlags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd < 0) return false;
  opened = static_cast<int>(fd);
  return true;
#else
  (void)path;
  (void)opened;
  return false;
#endif
}

// Twelve characters from the system's random source (the clock and the
// process number when it has none), for a name no other run picks.
void AppendRandomSuffix(std::string& name) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char bytes[12];
  bool random = false;
#if __has_include(<sys/random.h>)
  random = ::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes);
#endif
  if (!random) {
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

// A name for a temporary file beside `name`: hidden, with the name and a
// random part, within a name's 255 bytes.
std::string TemporaryName(const std::string& name) {
  const std::string_view base = std::string_view(name).substr(0, 200);
  std::string temporary;
  temporary.reserve(base.size() + 18);
  temporary.append(".").append(base).append(".");
  AppendRandomSuffix(temporary);
  temporary.append(".tmp");
  return temporary;
}

// Links the unnamed file `fd` as `name` in `directory`; `viaProc` is the
// descriptor's name in /proc. Allocates nothing. Returns 0 or the error
// number.
int LinkUnnamed(int fd, int directory, const char* name, const char* viaProc) {
#ifdef O_TMPFILE
  if (::linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return errno;
  // Without the capability AT_EMPTY_PATH asks for, the link goes through
  // the descriptor's name in /proc.
  if (::linkat(AT_FDCWD, viaProc, directory, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
#else
  (void)fd;
  (void)directory;
  (void)name;
  (void)viaProc;
  return EOPNOTSUPP;
#endif
}

int LinkUnnamed(int fd, int directory, const std::string& name) {
  const std::string viaProc = "/proc/self/fd/" + std::to_string(fd);
  return LinkUnnamed(fd, directory, name.c_str(), viaProc.c_str());
}

// The two steps that give a complete unnamed file its place: linked under
// a temporary name, then renamed over the target; the temporary name is
// removed again where the rename fails. Results are -1 until known.
struct Placing {
  int fd;
  int directory;
  const char* temporary;
  const char* name;
  const char* viaProc;
  volatile int linkError = -1;
  volatile int renameError = -1;
};

void Place(Placing& placing) {
  placing.linkError =
      LinkUnnamed(placing.fd, placing.directory, placing.temporary, placing.viaProc);
  if (placing.linkError != 0) return;
  const bool renamed =
      ::renameat(placing.directory, placing.temporary, placing.directory, placing.name) == 0;
  placing.renameError = renamed ? 0 : errno;
  if (!renamed) (void)::unlinkat(placing.directory, placing.temporary, 0);
}

// Takes the steps of Place, in the program (once PrepareProcess has set it
// up), in a process of its own that shares this one's memory (vfork) while
// this one waits for it: a SIGKILL, which no program can hold off, then
// ends the program but not the helper, which completes both steps, so that
// the temporary name never stays behind. Only the system calls of the two
// steps run there. The library alone takes them here, in its caller's
// process: a process per replaced file would cost a program converting
// thousands of them in process (Python's convert_files) a wait for a core
// each time.
void PlaceInHelper(Placing& placing) {
#ifdef __linux__
  const pid_t helper = gHandlersInstalled ? ::vfork() : -1;
  if (helper == 0) {
    Place(placing);
    // Where the memory was not shared after all (valgrind runs vfork as
    // fork), the status says what happened.
    ::_exit(placing.linkError == 0 ? (placing.renameError == 0 ? 0 : 2)
                                   : (placing.linkError == EEXIST ? 3 : 1));
  }
  if (helper > 0) {
    int status = -1;
    pid_t waited = -1;
    do {
      waited = ::waitpid(helper, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (placing.linkError == -1 && waited == helper && WIFEXITED(status)) {
      const int code = WEXITSTATUS(status);
      placing.linkError = code == 3 ? EEXIST : code == 1 ? EIO : 0;
      placing.renameError = code == 2 ? EIO : 0;
    }
    if (placing.linkError != -1) return;
  }
#endif
  Place(placing);
}

// Links the complete unnamed file `fd` as `name` in `directory`, which no
// file may have yet, and closes it: one step, and never over a file another
// run put there meanwhile. Should the close then report a late write error,
// the name is taken back while it still holds this file. Returns 0, or the
// error with `fd` still open where the link failed (EEXIST: the name
// exists), or closed (set to -1) where the close did.
int LinkAsNew(int& fd, int directory, const std::string& name) {
  int error = 0;
  {
    const SignalsBlocked blocked;
    error = LinkUnnamed(fd, directory, name);
  }
  if (error != 0) return error;
  struct stat written {};
  const bool known = ::fstat(fd, &written) == 0;
  const int closed = ::close(fd);
  fd = -1;
  if (closed == 0) return 0;
  error = errno;
  struct stat now {};
  if (known && ::fstatat(directory, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == written.st_dev && now.st_ino == written.st_ino) {
    (void)::unlinkat(directory, name.c_str(), 0);
  }
  return error;
}

// Creates a temporary file beside `name`, exclusively and never through a
// link, recorded for the signal handler. Returns the descriptor or -1.
int CreateNamed(int directory, const std::string& name, std::string& temporary) {
  for (int attempt = 0;; ++attempt) {
    std::string candidate = TemporaryName(name);
    const SignalsBlocked blocked;
    const int fd = ::openat(directory, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporary = std::move(candidate);
      RecordTemporary(directory, temporary);
      return fd;
    }
    if (errno != EEXIST || attempt == 100) return -1;
  }
}

void RemoveTemporary(int directory, std::string& temporary) {
  if (temporary.empty()) return;
  const SignalsBlocked blocked;
  (void)::unlinkat(directory, temporary.c_str(), 0);
  ForgetTemporary();
  temporary.clear();
}

// A write error that shows only when a file is closed (a full disk on a
// network file system): closing a duplicate shows it, as every close does,
// while the file stays open. Returns 0 or the error number.
int ShowLateWriteError(int fd) {
  const int copy = ::dup(fd);
  if (copy < 0) return errno;
  return ::close(copy) == 0 ? 0 : errno;
}

// Renames the temporary file over `name`, or removes it where that fails.
// Returns 0 or the error number; the temporary has no name afterwards.
int RenameOver(int directory, std::string& temporary, const std::string& name) {
  int error = 0;
  if (::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    error = errno;
    (void)::unlinkat(directory, temporary.c_str(), 0);
  }
  temporary.clear();
  ForgetTemporary();
  return error;
}

// The name in /proc of the descriptor `fd`, through which the calls that
// take a name reach the very file it refers to, even one opened only to
// refer to it (O_PATH).
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An extended attribute: its name and its value.
struct Attribute {
  std::string name;
  std::string value;
};

// The POSIX ACL, which Linux keeps as the attribute system.posix_acl_access:
// a 4-byte version, then entries of a 2-byte tag, 2-byte permissions and a
// 4-byte id, all little-endian (the kernel's posix_acl_xattr format).
constexpr std::string_view kAclName = "system.posix_acl_access";
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr unsigned kAclGroupOwner = 0x04;  // group::, the owning group's entry
constexpr unsigned kAclMask = 0x10;

unsigned AclHalf(const std::string& acl, std::size_t at) {
  return static_cast<unsigned char>(acl[at]) |
         static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1]) << 8);
}

// The rwx bits of the ACL's entry with `tag`, or `missing` where it has none.
unsigned AclBits(const std::string& acl, unsigned tag, unsigned missing) {
  for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
    if (AclHalf(acl, at) == tag) return AclHalf(acl, at + 2) & 7u;
  }
  return missing;
}

// Sets the rwx bits of the ACL's entries with `tag` to `bits`.
void SetAclBits(std::string& acl, unsigned tag, unsigned bits) {
  for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
    if (AclHalf(acl, at) != tag) continue;
    acl[at + 2] = static_cast<char>((AclHalf(acl, at + 2) & ~7u & 0xFFu) | bits);
  }
}

// The extended attributes of a file, by its name in /proc (`path`) or, with
// `path` null, by the descriptor `fd`. Returns false where they could not be
// read; a file system without attributes has none.
bool ReadAttributes(const char* path, int fd, std::vector<Attribute>& attributes) {
  attributes.clear();
#ifdef CANDORIX_XATTR
  const auto list = [&](char* names, std::size_t size) {
    return path != nullptr ? ::listxattr(path, names, size) : ::flistxattr(fd, names, size);
  };
  const auto get = [&](const char* name, char* value, std::size_t size) {
    return path != nullptr ? ::getxattr(path, name, value, size)
                           : ::fgetxattr(fd, name, value, size);
  };
  // Each list and value is asked for its size, then read; one that grew
  // meanwhile is asked again.
  std::string names;
  for (int attempt = 0;; ++attempt) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : list(names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE || attempt == 10) return false;
  }
  for (std::size_t at = 0; at < names.size();) {
    Attribute attribute{names.c_str() + at, {}};
    at += attribute.name.size() + 1;
    if (attribute.name.empty()) continue;
    for (int attempt = 0;; ++attempt) {
      const ssize_t size = get(attribute.name.c_str(), nullptr, 0);
      if (size < 0 && errno == ENODATA) break;  // removed meanwhile
      if (size < 0) return false;
      attribute.value.resize(static_cast<std::size_t>(size));
      const ssize_t got =
          size == 0 ? 0
                    : get(attribute.name.c_str(), attribute.value.data(), attribute.value.size());
      if (got >= 0) {
        attribute.value.resize(static_cast<std::size_t>(got));
        attributes.push_back(std::move(attribute));
        break;
      }
      if (errno == ENODATA) break;
      if (errno != ERANGE || attempt == 10) return false;
    }
  }
  return true;
#else
  (void)path;
  (void)fd;
  return true;
#endif
}

// Gives the attribute to `fd`; false where this user may not.
bool SetAttribute(int fd, const Attribute& attribute) {
#ifdef CANDORIX_XATTR
  return ::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(),
                     0) == 0;
#else
  (void)fd;
  (void)attribute;
  return false;
#endif
}

// Gives `fd` what `> name` would have kept of a replaced file: its owner, its
// group, its permission bits (never setuid, setgid or sticky), its ACL and
// its other extended attributes (`attributes`, or none where `known` is
// false: they could not be read), as far as this user may give them. Where
// the owner can't be given away, the group still is where this user belongs
// to it; where neither can, the group gets no more than everyone. Where an
// ACL can't be given, or it is not known whether there is one, the group
// gets no more than the ACL's group:: entry allowed (nothing when unknown)
// and the ACL's named users and groups lose their access: no one ever has
// more access to the new file than to the old one.
int KeepOwnership(int fd, std::uint32_t owner, std::uint32_t group, mode_t mode,
                  std::vector<Attribute>& attributes, bool known) {
  mode &= 0777;
  const auto uid = static_cast<uid_t>(owner);
  const auto gid = static_cast<gid_t>(group);
  bool groupKept = true;
  if (uid != ::geteuid() || gid != ::getegid()) {
    const bool given = ::fchown(fd, uid, gid) == 0;
    groupKept = given || ::fchown(fd, static_cast<uid_t>(-1), gid) == 0;
  }
  // The group's bits, no more than everyone's where the group is another.
  const auto groupBits = [&](unsigned bits) {
    return static_cast<mode_t>(groupKept ? bits : bits & (mode & 7u));
  };
  const auto withGroupBits = [&](unsigned bits) {
    return static_cast<mode_t>((mode & ~static_cast<mode_t>(S_IRWXG)) | (groupBits(bits) << 3));
  };
  Attribute* acl = nullptr;
  for (Attribute& attribute : attributes) {
    if (attribute.name == kAclName) acl = &attribute;
  }
  if (!groupKept) {
    mode = withGroupBits((mode >> 3) & 7u);
    if (acl != nullptr) {
      SetAclBits(acl->value, kAclGroupOwner, groupBits(AclBits(acl->value, kAclGroupOwner, 0)));
    }
  }
  if (::fchmod(fd, mode) != 0) return errno;
  bool aclKept = acl == nullptr;
  for (const Attribute& attribute : attributes) {
    // File capabilities would make the output a privileged program.
    if (attribute.name == "security.capability") continue;
    const bool given = SetAttribute(fd, attribute);
    if (&attribute == acl) aclKept = given;
  }
  if (known && aclKept) return 0;
  const unsigned allowed =
      acl == nullptr ? 0
                     : AclBits(acl->value, kAclGroupOwner, 0) & AclBits(acl->value, kAclMask, 7);
  return ::fchmod(fd, withGroupBits(allowed)) == 0 ? 0 : errno;
}

// What the new file `fd` keeps of the regular file `target`, found as `name`
// in `directory`: its attributes are read through the target's descriptor,
// or, without /proc, through a descriptor for reading opened by its name
// if that is still the same file.
int KeepReplaced(int fd, int directory, const std::string& name, const steps::Target& target) {
  std::vector<Attribute> attributes;
  bool known = false;
  if (target.handle >= 0) {
    const std::string path = ProcName(static_cast<int>(target.handle));
    known = ReadAttributes(path.c_str(), -1, attributes);
  }
  if (!known) {
    const int file = ::openat(directory, name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (file >= 0 && ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
        IdentityOf(info) == target.identity) {
      known = ReadAttributes(nullptr, file, attributes);
    }
    if (file >= 0) (void)::close(file);
  }
  if (!known) attributes.clear();
  return KeepOwnership(fd, target.owner, target.group, static_cast<mode_t>(target.mode), attributes,
                       known);
}

// The contents of the unnamed file `fd` copied into a new temporary file,
// which takes its place in `fd`, for a system that can't link it. Returns 0
// or the error number.
int CopyToNamed(int& fd, int directory, const std::string& name, std::string& temporary) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  const int copy = CreateNamed(directory, name, temporary);
  if (copy < 0) return errno;
  int error = 0;
  char buffer[1 << 16];
  for (off_t offset = 0; error == 0;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    offset += got;
    for (ssize_t done = 0; done < got && error == 0;) {
      const ssize_t wrote = ::write(copy, buffer + done, static_cast<std::size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) error = wrote < 0 ? errno : EIO;
      done += wrote > 0 ? wrote : 0;
    }
  }
  if (error == 0) {
    std::vector<Attribute> attributes;
    const bool known = ReadAttributes(nullptr, fd, attributes);
    error = KeepOwnership(copy, info.st_uid, info.st_gid, info.st_mode & 0777, attributes, known);
  }
  (void)::close(fd);
  fd = copy;
  return error;
}

}  // namespace

namespace steps {

const int kBadHandle = EBADF;
const int kInvalidName = EINVAL;
const int kAccessDenied = EACCES;

std::string ErrorText(int error) { return std::strerror(error); }

int OpenInput(const std::string& path, std::intptr_t& handle, Opened& opened) {
  if (path.empty()) return ENOENT;
  // Followed as an output's name is, under the same owner rules, to a file
  // opened only to refer to it: nothing is opened for reading before it is
  // known to be a regular file.
  std::intptr_t directory = -1;
  std::string name;
  Target target;
  int error = OpenParent(path, directory, name, target);
  if (error == 0 && target.found != Found::kForeignLink) {
    error = FollowName(directory, name, target);
  }
  int fd = -1;
  if (error == 0 && target.found == Found::kRegular) {
    // Reopened for reading through /proc, which reaches that very file
    // whatever its name leads to meanwhile; without /proc by its name, not
    // through a link, without blocking, and only while it is that file.
    if (target.handle >= 0) {
      fd = ::open(ProcName(static_cast<int>(target.handle)).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 && errno != ENOENT) error = errno;
    }
    if (fd < 0 && error == 0) {
      fd = ::openat(static_cast<int>(directory), name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) error = errno;
    }
  }
  CloseFile(target.handle);
  CloseDirectory(directory);
  if (error != 0) return error;
  switch (target.found) {
    case Found::kNothing:
    case Found::kMissingLinkTarget:
      return ENOENT;
    case Found::kForeignLink:
      opened.foreign = true;
      return 0;
    case Found::kNotRegular:
      return 0;
    case Found::kRegular:
      break;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
    (void)::close(fd);
    return error;
  }
  // Opened by its name: another file put there since is no input.
  if (!S_ISREG(info.st_mode) || IdentityOf(info) != target.identity) {
    (void)::close(fd);
    return 0;
  }
  handle = fd;
  opened.regular = true;
  opened.identity = IdentityOf(info);
  opened.size = static_cast<std::uint64_t>(info.st_size);
  return 0;
}

std::int64_t ReadInput(std::intptr_t handle, char* buffer, std::size_t capacity) {
  if (handle < 0) return -EBADF;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle), buffer, capacity);
    if (got >= 0) return got;
    if (errno != EINTR) return -errno;
  }
}

void CloseFile(std::intptr_t handle) {
  if (handle >= 0) (void)::close(static_cast<int>(handle));
}

int OpenParent(const std::string& path, std::intptr_t& directory, std::string& name,
               Target& target) {
  std::string part;
  Split(path, part, name);
  int at = -1;
  if (!OpenDirectoryWithoutLinks(part, at)) {
    int links = 0;
    bool foreign = false;
    if (const int error = OpenDirectory(AT_FDCWD, part, links, foreign, at); error != 0) {
      return error;
    }
    if (foreign) target.found = Found::kForeignLink;
  }
  directory = at;
  return 0;
}

int FollowName(std::intptr_t& directory, std::string& name, Target& target) {
  std::string part;
  int links = 0;
  bool linked = false;  // whether the name is a link's target
  bool foreign = false;
  int at = static_cast<int>(directory);
  for (;;) {
    directory = at;
    if (foreign) {
      target.found = Found::kForeignLink;
      return 0;
    }
    struct stat info {};
    // A name ending in a slash can only be a directory.
    if (name.empty()) {
      target.found = Found::kNotRegular;
      return 0;
    }
    if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errno;
      target.found = linked ? Found::kMissingLinkTarget : Found::kNothing;
      return 0;
    }
    if (S_ISLNK(info.st_mode)) {
      if (Foreign(at, info)) {
        target.found = Found::kForeignLink;
        return 0;
      }
      if (++links > kMaxLinks) return ELOOP;
      linked = true;
      std::string link;
      if (const int error = ReadLink(at, name, static_cast<std::size_t>(info.st_size), link);
          error != 0) {
        return error;
      }
      if (link.empty()) return ENOENT;
      // A relative target counts from the link's directory.
      Split(link, part, name);
      int next = -1;
      if (const int error = OpenDirectory(at, part, links, foreign, next); error != 0) {
        return error;
      }
      if (foreign) continue;
      if (next != at) {
        Close(at);
        target.moved = true;
      }
      at = next;
      continue;
    }
    if (!S_ISREG(info.st_mode)) {
      target.found = Found::kNotRegular;
      return 0;
    }
#ifdef O_PATH
    // The file itself, held from here on: what is checked and kept is that
    // file's, and the input is opened through it.
    const int file = ::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return errno;
    struct stat opened {};
    if (::fstat(file, &opened) != 0) {
      const int error = errno;
      (void)::close(file);
      return error;
    }
    if (!S_ISREG(opened.st_mode)) {
      // Something else has the name now: looked at again.
      (void)::close(file);
      if (++links > kMaxLinks) return ELOOP;
      continue;
    }
    info = opened;
    target.handle = file;
#endif
    target.found = Found::kRegular;
    target.identity = IdentityOf(info);
    target.foreign = Foreign(at, info);
    target.owner = static_cast<std::uint32_t>(info.st_uid);
    target.group = static_cast<std::uint32_t>(info.st_gid);
    target.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    return 0;
  }
}

int CheckWritable(std::intptr_t directory, const std::string& name) {
  return ::faccessat(static_cast<int>(directory), name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int CreateNew(std::intptr_t directory, const std::string& name, const Target& target,
              std::intptr_t& handle, std::string& temporary) {
  const int at = static_cast<int>(directory);
  int fd = -1;
#ifdef O_TMPFILE
  // Unnamed: a process ended even by SIGKILL while writing it leaves
  // nothing behind, and creating it does not lock the directory. Open for
  // reading too, for the copy where it can't be linked.
  fd = ::openat(at, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
  if (fd < 0) fd = CreateNamed(at, name, temporary);
  if (fd < 0) return errno;
  handle = fd;
  // A replaced file's owner and mode; a new file has 0666 less the umask
  // from its creation.
  if (target.found == Found::kRegular) return KeepReplaced(fd, at, name, target);
  return 0;
}

int CreateUnnamed(std::intptr_t directory, std::intptr_t& handle) {
#ifdef O_TMPFILE
  // As CreateNew makes it, readable for CopyNew.
  const int fd = ::openat(static_cast<int>(directory), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
#else
  (void)directory;
  (void)handle;
  return EOPNOTSUPP;
#endif
}

int NameUnnamed(std::intptr_t directory, const std::string& name, std::intptr_t& handle) {
  int fd = static_cast<int>(handle);
  const int error = LinkAsNew(fd, static_cast<int>(directory), name);
  handle = fd;
  return error;
}

int KeepTarget(std::intptr_t handle, std::intptr_t directory, const std::string& name,
               const Target& target) {
  if (target.found != Found::kRegular) return 0;
  return KeepReplaced(static_cast<int>(handle), static_cast<int>(directory), name, target);
}

int CopyNew(std::intptr_t from, std::intptr_t to) {
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(static_cast<int>(from), buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    offset += got;
    for (ssize_t done = 0; done < got;) {
      const std::int64_t wrote = WriteNew(to, buffer + done, static_cast<std::size_t>(got - done));
      if (wrote < 0) return static_cast<int>(-wrote);
      done += static_cast<ssize_t>(wrote);
    }
  }
}

std::int64_t WriteNew(std::intptr_t handle, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t wrote = ::write(static_cast<int>(handle), data, size);
    if (wrote > 0) return wrote;
    if (wrote < 0 && errno == EINTR) continue;
    return wrote < 0 ? -errno : -EIO;
  }
}

int PutInPlace(std::intptr_t directory, const std::string& name, bool replacing,
               std::intptr_t& handle, std::string& temporary) {
  const int at = static_cast<int>(directory);
  int fd = static_cast<int>(handle);
  handle = -1;
  if (temporary.empty() && !replacing) {
    // A complete unnamed file for a name that did not exist takes the name
    // directly.
    int error = LinkAsNew(fd, at, name);
    if (error == 0 || fd == -1) return error;
    // The name appeared meanwhile: replaced like any other, below.
    if (error != EEXIST) {
      // No link for this file here (an older kernel without AT_EMPTY_PATH
      // for this user, no /proc): the named temporary file instead.
      error = CopyToNamed(fd, at, name, temporary);
      if (error != 0) {
        (void)::close(fd);
        RemoveTemporary(at, temporary);
        return error;
      }
    }
  }
  int error = ShowLateWriteError(fd);
  bool copy = false;
  if (error == 0) {
    // The unnamed file gets its temporary name and is renamed over the
    // target by a helper, with the interrupting signals held and everything
    // the steps need made before, so that nothing, not even a SIGKILL of
    // this process, ends the replacement between the two.
    const SignalsBlocked blocked;
    if (temporary.empty()) {
      const std::string viaProc = "/proc/self/fd/" + std::to_string(fd);
      error = EEXIST;
      for (int attempt = 0; error == EEXIST && attempt <= 100; ++attempt) {
        const std::string candidate = TemporaryName(name);
        Placing placing{fd, at, candidate.c_str(), name.c_str(), viaProc.c_str()};
        PlaceInHelper(placing);
        error = placing.linkError == 0 ? placing.renameError : placing.linkError;
        copy = placing.linkError != 0 && placing.linkError != EEXIST;
      }
    } else {
      error = RenameOver(at, temporary, name);
    }
  }
  if (copy) {
    // No link for this file here: a named copy of it instead.
    error = CopyToNamed(fd, at, name, temporary);
    if (error == 0) error = ShowLateWriteError(fd);
    if (error == 0) {
      const SignalsBlocked blocked;
      error = RenameOver(at, temporary, name);
    }
  }
  // Any write error has shown above.
  (void)::close(fd);
  RemoveTemporary(at, temporary);
  return error;
}

void DiscardNew(std::intptr_t directory, std::intptr_t& handle, std::string& temporary) {
  if (handle >= 0) (void)::close(static_cast<int>(handle));
  handle = -1;
  RemoveTemporary(static_cast<int>(directory), temporary);
}

void CloseDirectory(std::intptr_t& directory) {
  int fd = static_cast<int>(directory);
  Close(fd);
  directory = -1;
}

}  // namespace steps

void InterruptsHeld::Hold() {
  static_assert(sizeof saved_ >= sizeof(sigset_t));
  if (held_ || !gHandlersInstalled) return;
  const sigset_t set = InterruptingSignals();
  sigset_t saved;
  (void)::pthread_sigmask(SIG_BLOCK, &set, &saved);
  std::memcpy(saved_, &saved, sizeof saved);
  held_ = true;
}

InterruptsHeld::~InterruptsHeld() {
  if (!held_) return;
  sigset_t saved;
  std::memcpy(&saved, saved_, sizeof saved);
  (void)::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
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
  gHandlersInstalled = true;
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

}  // namespace candorix::platform
