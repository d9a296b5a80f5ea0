// The file layer's steps on Windows: inputs opened by their Unicode names,
// new files written beside their targets and renamed over them, and console
// messages that show every character. Paths are UTF-8 here and UTF-16 for
// the system; reasons are the system's messages. The system follows links
// itself, and has no sticky directories: the owner rules of shared
// directories do not apply.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "file_steps.h"
#include "windows_path.h"

namespace candorix::platform {
namespace {

// Whether PrepareProcess installed the console handler: only then is the
// new file recorded for it, so that the library alone keeps no global state.
bool gHandlerInstalled = false;

// The temporary file being written, for the console handler: set, cleared
// and used with the lock held. The command line writes one at a time.
SRWLOCK gTemporaryLock = SRWLOCK_INIT;
const std::string* gTemporary = nullptr;
// Held by InterruptsHeld: the handler waits for it before anything else.
SRWLOCK gHeldLock = SRWLOCK_INIT;

class TemporaryLock {
 public:
  TemporaryLock() { ::AcquireSRWLockExclusive(&gTemporaryLock); }
  TemporaryLock(const TemporaryLock&) = delete;
  TemporaryLock& operator=(const TemporaryLock&) = delete;
  ~TemporaryLock() { ::ReleaseSRWLockExclusive(&gTemporaryLock); }
};

// Ctrl-C, Ctrl-Break or a closed console window: once an output being put
// in place has been announced, the temporary file goes, then the default
// handler ends the process. The locks stay taken, so that no rename can
// follow.
BOOL WINAPI RemoveTemporaryOnConsoleEvent(DWORD) {
  ::AcquireSRWLockExclusive(&gHeldLock);
  ::AcquireSRWLockExclusive(&gTemporaryLock);
  std::wstring name;
  if (gTemporary != nullptr && detail::WideFromUtf8(*gTemporary, name)) {
    (void)::DeleteFileW(name.c_str());
  }
  return FALSE;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// At most this much per ReadFile or WriteFile call, whose counts are 32 bits.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

DWORD Chunk(std::size_t size) {
  return static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
}

int Code(DWORD error) { return static_cast<int>(error); }

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | std::uint64_t{info.nFileIndexLow}};
}

using detail::Handle;

// The attributes a replacement keeps.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Follows `name` to the file it opens (links included): what it is, and its
// final name (\\?\C:\...) where it exists. Returns 0 or the system's error
// code.
DWORD FindTarget(const std::wstring& name, std::wstring& final, steps::Target& target) {
  final = name;
  // No access to the contents, so that a file in use elsewhere still opens;
  // backup semantics open a directory too, so that it can be named.
  const Handle probe(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!probe.valid()) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return error;
    // A link whose target is missing is still a name that exists: renaming
    // over it would turn the link into a file.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    target.found =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
            ? steps::Found::kMissingLinkTarget
            : steps::Found::kNothing;
    return ERROR_SUCCESS;
  }
  // A device (NUL, CON, COM1), a pipe or a console is left alone.
  if (::GetFileType(probe.get()) != FILE_TYPE_DISK) {
    target.found = steps::Found::kNotRegular;
    return ERROR_SUCCESS;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(probe.get(), &info)) return ::GetLastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    target.found = steps::Found::kNotRegular;
    return ERROR_SUCCESS;
  }
  target.found = steps::Found::kRegular;
  target.identity = IdentityOf(info);
  target.mode = info.dwFileAttributes;
  // The final name: the temporary goes beside it.
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(probe.get(), resolved.data(),
                                                     static_cast<DWORD>(resolved.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return ERROR_SUCCESS;  // none to be had: the name itself will do
    if (length < resolved.size()) {
      resolved.resize(length);
      break;
    }
    resolved.resize(length);
  }
  final = std::move(resolved);
  return ERROR_SUCCESS;
}

// Twelve characters that no other run picks at the same moment: the clock,
// the process and the attempt, mixed.
void AppendSuffix(std::wstring& name, unsigned attempt) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  LARGE_INTEGER now{};
  (void)::QueryPerformanceCounter(&now);
  std::uint64_t mix = static_cast<std::uint64_t>(now.QuadPart) ^
                      (std::uint64_t{::GetCurrentProcessId()} << 32) ^
                      (std::uint64_t{attempt} * 0x9e3779b97f4a7c15ULL);
  for (int i = 0; i < 12; ++i) {
    mix ^= mix >> 31;
    mix *= 0xbf58476d1ce4e5b9ULL;
    mix ^= mix >> 27;
    name += kDigits[mix % 36];
  }
}

// Creates a new file beside `target` (".<name>.<suffix>.tmp"), never opening
// one that exists, and records it for the console handler. Until it is
// complete the file is marked for deletion, so that it goes even when the
// process is ended with no chance to clean up. Returns 0 or the system's
// error code.
DWORD CreateTemporary(const std::wstring& target, DWORD keptAttributes, std::intptr_t& handle,
                      std::string& temporary) {
  const std::size_t cut = target.find_last_of(L"\\/:");
  const std::size_t start = cut == std::wstring::npos ? 0 : cut + 1;
  std::wstring_view base = std::wstring_view(target).substr(start);
  // Room for the dot, the suffix and ".tmp" within a name's 255 units.
  if (base.size() > 200) base = base.substr(0, 200);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring name;
    name.reserve(start + base.size() + 18);
    name.append(target, 0, start).append(L".").append(base).append(L".");
    AppendSuffix(name, attempt);
    name.append(L".tmp");
    std::string utf8 = detail::Utf8FromWide(name);
    const TemporaryLock lock;
    // Shared for deletion only: the console handler removes it while open.
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | keptAttributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      FILE_DISPOSITION_INFO disposition{TRUE};
      if (!::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition)) {
        const DWORD error = ::GetLastError();
        (void)::CloseHandle(file);
        (void)::DeleteFileW(name.c_str());
        return error;
      }
      handle = reinterpret_cast<std::intptr_t>(file);
      temporary = std::move(utf8);
      if (gHandlerInstalled) gTemporary = &temporary;
      return ERROR_SUCCESS;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  return ERROR_FILE_EXISTS;
}

// Closes the temporary file, which its mark for deletion removes, and forgets it.
void DiscardTemporary(std::intptr_t& handle, std::string& temporary) {
  const TemporaryLock lock;
  if (handle != -1) (void)::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle, -1)));
  std::wstring name;
  if (!temporary.empty() && detail::WideFromUtf8(temporary, name)) {
    (void)::DeleteFileW(name.c_str());  // in case the mark could not be undone
  }
  if (gTemporary == &temporary) gTemporary = nullptr;
  temporary.clear();
}

// Renames `temporary` over `target` in one step. A file can't be replaced
// while any handle to it is open, even one that allows deletion: another
// run that is looking at the same name (or replacing it) holds one for a
// moment, so a refusal is tried again for about two seconds before it
// counts. Returns false with the error in GetLastError.
bool MoveOver(const std::wstring& temporary, const std::wstring& target) {
  DWORD pause = 1;
  for (DWORD waited = 0;; waited += pause, pause = pause < 64 ? 2 * pause : 64) {
    if (::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || waited >= 2000) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(pause);
  }
}

// Writes `text` to a standard handle: as characters on a console, as the
// bytes they are otherwise (a file, a pipe).
void WriteStandard(DWORD which, std::string_view text) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    // Paths come from the wide command line, so they are UTF-8.
    std::wstring wide;
    if (!detail::WideFromUtf8(text, wide)) return;
    std::wstring_view rest(wide);
    while (!rest.empty()) {
      const DWORD chunk = rest.size() > 8192 ? 8192 : static_cast<DWORD>(rest.size());
      DWORD wrote = 0;
      if (!::WriteConsoleW(handle, rest.data(), chunk, &wrote, nullptr) || wrote == 0) return;
      rest.remove_prefix(wrote);
    }
    return;
  }
  while (!text.empty()) {
    DWORD wrote = 0;
    if (!::WriteFile(handle, text.data(), Chunk(text.size()), &wrote, nullptr) || wrote == 0) {
      return;
    }
    text.remove_prefix(wrote);
  }
}

}  // namespace

namespace steps {

const int kBadHandle = ERROR_INVALID_HANDLE;
const int kInvalidName = ERROR_INVALID_NAME;
const int kAccessDenied = ERROR_ACCESS_DENIED;

std::string ErrorText(int error) { return detail::WindowsErrorText(static_cast<DWORD>(error)); }

int OpenInput(const std::string& path, std::intptr_t& handle, Opened& opened) {
  std::wstring name;
  if (!detail::WindowsPath(path, name)) return Code(::GetLastError());
  // Opening never blocks; the type check refuses what is no file.
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    // A directory can't be opened for reading: say what it is.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      opened.regular = false;
      return 0;
    }
    return Code(error);
  }
  // A device (NUL, CON, COM1), a pipe or a console is no file to read.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    opened.regular = false;
    return 0;
  }
  if (!::GetFileInformationByHandle(file.get(), &info)) return Code(::GetLastError());
  opened.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  opened.identity = IdentityOf(info);
  opened.size = (std::uint64_t{info.nFileSizeHigh} << 32) | std::uint64_t{info.nFileSizeLow};
  handle = reinterpret_cast<std::intptr_t>(file.Release());
  return 0;
}

std::int64_t ReadInput(std::intptr_t handle, char* buffer, std::size_t capacity) {
  if (handle == -1) return -EBADF;
  DWORD got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle), buffer, Chunk(capacity), &got, nullptr)) {
    // The reader tells the error by its C library number.
    const DWORD error = ::GetLastError();
    return error == ERROR_HANDLE_EOF ? 0 : -detail::ErrnoFromWindows(error);
  }
  return got;
}

void CloseFile(std::intptr_t handle) {
  if (handle != -1) (void)::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

// Steps are taken by full names here: the name is the whole path, followed
// by FollowName.
int OpenParent(const std::string& path, std::intptr_t& directory, std::string& name, Target&) {
  directory = -1;
  name = path;
  return 0;
}

int FollowName(std::intptr_t& directory, std::string& name, Target& target) {
  directory = -1;
  std::wstring wide;
  if (!detail::WindowsPath(name, wide)) return Code(::GetLastError());
  std::wstring final;
  if (const DWORD error = FindTarget(wide, final, target); error != ERROR_SUCCESS) {
    return Code(error);
  }
  name = detail::Utf8FromWide(final);
  return 0;
}

int CheckWritable(std::intptr_t, const std::string& name) {
  // A read-only file keeps its contents, as when it was opened for writing.
  std::wstring wide;
  if (!detail::WideFromUtf8(name, wide)) return ERROR_NO_UNICODE_TRANSLATION;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Code(::GetLastError());
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? ERROR_ACCESS_DENIED : 0;
}

int CreateNew(std::intptr_t, const std::string& name, const Target& target, std::intptr_t& handle,
              std::string& temporary) {
  std::wstring wide;
  if (!detail::WideFromUtf8(name, wide)) return ERROR_NO_UNICODE_TRANSLATION;
  const DWORD kept = target.found == Found::kRegular ? target.mode & kKeptAttributes : 0;
  return Code(CreateTemporary(wide, kept, handle, temporary));
}

// Every new file has a name from the start here (marked for deletion
// until it is complete), so Create always checks the name first and none
// of the four below is reached.
int CreateUnnamed(std::intptr_t, std::intptr_t&) { return ERROR_NOT_SUPPORTED; }

int NameUnnamed(std::intptr_t, const std::string&, std::intptr_t&) { return ERROR_NOT_SUPPORTED; }

int KeepTarget(std::intptr_t, std::intptr_t, const std::string&, const Target&) {
  return ERROR_NOT_SUPPORTED;
}

int CopyNew(std::intptr_t, std::intptr_t) { return ERROR_NOT_SUPPORTED; }

std::int64_t WriteNew(std::intptr_t handle, const char* data, std::size_t size) {
  DWORD wrote = 0;
  if (!::WriteFile(reinterpret_cast<HANDLE>(handle), data, Chunk(size), &wrote, nullptr)) {
    return -std::int64_t{::GetLastError()};
  }
  return wrote == 0 ? -std::int64_t{ERROR_WRITE_FAULT} : std::int64_t{wrote};
}

int PutInPlace(std::intptr_t, const std::string& name, bool, std::intptr_t& handle,
               std::string& temporary) {
  std::wstring from;
  std::wstring to;
  if (!detail::WideFromUtf8(temporary, from) || !detail::WideFromUtf8(name, to)) {
    return ERROR_NO_UNICODE_TRANSLATION;
  }
  // Complete: no longer to be deleted when closed.
  FILE_DISPOSITION_INFO disposition{FALSE};
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  if (!::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
    return Code(::GetLastError());
  }
  const TemporaryLock lock;
  if (!::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle, -1)))) {
    return Code(::GetLastError());
  }
  if (!MoveOver(from, to)) return Code(::GetLastError());
  if (gTemporary == &temporary) gTemporary = nullptr;
  temporary.clear();
  return 0;
}

void DiscardNew(std::intptr_t, std::intptr_t& handle, std::string& temporary) {
  DiscardTemporary(handle, temporary);
}

void CloseDirectory(std::intptr_t& directory) { directory = -1; }

}  // namespace steps

void InterruptsHeld::Hold() {
  if (held_ || !gHandlerInstalled) return;
  ::AcquireSRWLockExclusive(&gHeldLock);
  held_ = true;
}

InterruptsHeld::~InterruptsHeld() {
  if (held_) ::ReleaseSRWLockExclusive(&gHeldLock);
}

void WriteStandardOutput(std::string_view text) { WriteStandard(STD_OUTPUT_HANDLE, text); }

void WriteStandardError(std::string_view text) { WriteStandard(STD_ERROR_HANDLE, text); }

void PrepareProcess() {
  // No message box for a drive without a medium or a missing file: every
  // failure is told on the console.
  (void)::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // What goes through the C library's streams (the usage text) keeps its
  // line ends as they are, as on every other system: no LF becomes CR LF.
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
  gHandlerInstalled = true;
  (void)::SetConsoleCtrlHandler(RemoveTemporaryOnConsoleEvent, TRUE);
}

}  // namespace candorix::platform
