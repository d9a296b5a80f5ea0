// The command line's file layer on Windows: inputs opened by their Unicode
// names, outputs replaced whole through a temporary file and a rename, and
// console messages that show every character.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "files.h"
#include "windows_path.h"

namespace candorix::app {
namespace {

// The temporary file being written, for the console handler: set, cleared
// and used with the lock held.
SRWLOCK gTemporaryLock = SRWLOCK_INIT;
std::wstring* gTemporaryPath = nullptr;

class TemporaryLock {
 public:
  TemporaryLock() { ::AcquireSRWLockExclusive(&gTemporaryLock); }
  TemporaryLock(const TemporaryLock&) = delete;
  TemporaryLock& operator=(const TemporaryLock&) = delete;
  ~TemporaryLock() { ::ReleaseSRWLockExclusive(&gTemporaryLock); }
};

// Ctrl-C, Ctrl-Break or a closed console window: the temporary file goes,
// then the default handler ends the process. The lock stays taken, so no
// rename can follow.
BOOL WINAPI RemoveTemporaryOnConsoleEvent(DWORD) {
  ::AcquireSRWLockExclusive(&gTemporaryLock);
  if (gTemporaryPath != nullptr) (void)::DeleteFileW(gTemporaryPath->c_str());
  return FALSE;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The system's message for `error`, in UTF-8, without the final period.
std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring_view message(text, text == nullptr ? 0 : length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.remove_suffix(1);
  }
  std::string reason = detail::Utf8FromWide(message);
  if (text != nullptr) (void)::LocalFree(text);
  if (reason.empty()) reason = "system error " + std::to_string(error);
  return reason;
}

bool Fail(std::string& reason, DWORD error) {
  reason = SystemReason(error);
  return false;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | std::uint64_t{info.nFileIndexLow}};
}

// Closes a handle on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
  }
  void Reset(HANDLE handle) {
    (void)Close();
    handle_ = handle;
  }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

// What the output name leads to now.
struct Target {
  std::wstring name;    // the final target: the name itself, or where its links lead
  bool exists = false;
  DWORD keptAttributes = 0;  // of the replaced file, for the new one
};

// Follows `name` to the file it opens (links included) and checks that it
// may be replaced. Returns 0 or the system's error code; `reason` is set
// for the refusals that have no code.
DWORD FindTarget(const std::wstring& name, const FileIdentity& input, Target& target,
                 std::string& reason) {
  target.name = name;
  // No access to the contents: a name that is in use elsewhere still opens,
  // and a directory opens too (backup semantics), so that it can be named.
  const Handle probe(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!probe.valid()) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return error;
    // A link whose target is missing is itself a name that exists: replacing
    // it would turn the link into a file.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      reason = "a link to a missing file";
      return ERROR_SUCCESS;
    }
    return ERROR_SUCCESS;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(probe.get()) != FILE_TYPE_DISK) {
    reason = "not a regular file";
    return ERROR_SUCCESS;
  }
  if (!::GetFileInformationByHandle(probe.get(), &info)) return ::GetLastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    reason = "not a regular file";
    return ERROR_SUCCESS;
  }
  if (IdentityOf(info) == input) {
    reason = "leads to the input file";
    return ERROR_SUCCESS;
  }
  // A read-only file keeps its contents, as when it was opened for writing.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
  target.exists = true;
  target.keptAttributes = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                   FILE_ATTRIBUTE_ARCHIVE |
                                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  // The final name, in the \\?\ form: the temporary goes beside it.
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        probe.get(), final.data(), static_cast<DWORD>(final.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return ERROR_SUCCESS;  // no such name: the given one will do
    if (length < final.size()) {
      final.resize(length);
      break;
    }
    final.resize(length);
  }
  target.name = std::move(final);
  return ERROR_SUCCESS;
}

// Twelve characters that no other run picks at the same moment: the clock,
// the process and a count, mixed.
void AppendRandomSuffix(std::wstring& name, unsigned attempt) {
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

// A new file beside the target, open for writing, removed again unless it
// was renamed over the target.
class Temporary {
 public:
  Temporary() = default;
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    (void)file_.Close();
    if (!path_.empty()) {
      const TemporaryLock lock;
      (void)::DeleteFileW(path_.c_str());
      gTemporaryPath = nullptr;
    }
  }

  // Creates the file, never opening one that exists. Returns 0 or the
  // system's error code.
  DWORD Create(const std::wstring& target) {
    const std::size_t cut = target.find_last_of(L"\\/:");
    const std::size_t start = cut == std::wstring::npos ? 0 : cut + 1;
    std::wstring_view base = std::wstring_view(target).substr(start);
    // Room for the dot, the suffix and ".tmp" within a name's 255 units.
    if (base.size() > 200) base = base.substr(0, 200);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      std::wstring name;
      name.reserve(start + base.size() + 18);
      name.append(target, 0, start).append(L".").append(base).append(L".");
      AppendRandomSuffix(name, attempt);
      name.append(L".tmp");
      const TemporaryLock lock;
      // Others may delete it: the console handler removes it while it is open.
      file_.Reset(::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file_.valid()) {
        path_ = std::move(name);
        gTemporaryPath = &path_;
        // Until it is complete the file is marked for deletion, so that it
        // goes even when the process is ended without a chance to clean up.
        FILE_DISPOSITION_INFO disposition{TRUE};
        marked_ = ::SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition,
                                               sizeof disposition) != 0;
        return ERROR_SUCCESS;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
    }
    return ERROR_FILE_EXISTS;
  }

  // Writes all of `bytes`. Returns 0 or the system's error code.
  DWORD Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const DWORD chunk = bytes.size() > (DWORD{1} << 30) ? DWORD{1} << 30
                                                          : static_cast<DWORD>(bytes.size());
      DWORD wrote = 0;
      if (!::WriteFile(file_.get(), bytes.data(), chunk, &wrote, nullptr)) return ::GetLastError();
      if (wrote == 0) return ERROR_WRITE_FAULT;
      bytes.remove_prefix(wrote);
    }
    return ERROR_SUCCESS;
  }

  // Keeps the file and closes it. Returns 0 or the system's error code.
  DWORD Close() {
    if (marked_) {
      FILE_DISPOSITION_INFO disposition{FALSE};
      if (!::SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition,
                                        sizeof disposition)) {
        return ::GetLastError();
      }
      marked_ = false;
    }
    return file_.Close() ? ERROR_SUCCESS : ::GetLastError();
  }

  // Gives the closed file the replaced file's attributes, then renames it
  // over `target` in one step. Returns 0 or the system's error code.
  DWORD RenameOver(const std::wstring& target, DWORD attributes) {
    if (attributes != 0) (void)::SetFileAttributesW(path_.c_str(), attributes);
    const TemporaryLock lock;
    if (!::MoveFileExW(path_.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return ::GetLastError();
    }
    path_.clear();
    gTemporaryPath = nullptr;
    return ERROR_SUCCESS;
  }

 private:
  Handle file_{INVALID_HANDLE_VALUE};
  std::wstring path_;
  bool marked_ = false;
};

// Writes `text` to a standard handle: as characters on a console, as the
// bytes they are otherwise (a file, a pipe).
void WriteStandard(DWORD which, std::string_view text) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    // Not UTF-8 cannot come from the command line; U+FFFD stands for it.
    std::wstring wide;
    const int size = static_cast<int>(text.size() > 0x7fffffff ? 0x7fffffff : text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return;
    wide.resize(static_cast<std::size_t>(length));
    (void)::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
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
    const DWORD chunk = text.size() > (DWORD{1} << 30) ? DWORD{1} << 30
                                                       : static_cast<DWORD>(text.size());
    DWORD wrote = 0;
    if (!::WriteFile(handle, text.data(), chunk, &wrote, nullptr) || wrote == 0) return;
    text.remove_prefix(wrote);
  }
}

}  // namespace

InputFile::~InputFile() {
  if (handle_ != -1) (void)::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool InputFile::Open(const std::string& path, std::string& reason) {
  std::wstring name;
  if (!detail::WindowsPath(path, name)) return Fail(reason, ::GetLastError());
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    // A directory can't be opened for reading; say what it is.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      reason = "not a regular file";
      return false;
    }
    return Fail(reason, error);
  }
  // A device (NUL, CON, COM1), a pipe or a console is no file to read.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    reason = "not a regular file";
    return false;
  }
  if (!::GetFileInformationByHandle(file.get(), &info)) return Fail(reason, ::GetLastError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    reason = "not a regular file";
    return false;
  }
  identity_ = IdentityOf(info);
  size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | std::uint64_t{info.nFileSizeLow};
  if (handle_ != -1) (void)::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = reinterpret_cast<std::intptr_t>(file.Release());
  return true;
}

std::int64_t InputFile::Read(char* buffer, std::size_t capacity) {
  if (handle_ == -1) return -static_cast<std::int64_t>(ERROR_INVALID_HANDLE);
  const DWORD chunk = capacity > (DWORD{1} << 30) ? DWORD{1} << 30 : static_cast<DWORD>(capacity);
  DWORD got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, chunk, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return -static_cast<std::int64_t>(error);
  }
  return got;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, const FileIdentity& input,
                 std::string& reason) {
  std::wstring name;
  if (!detail::WindowsPath(path, name)) return Fail(reason, ::GetLastError());
  Target target;
  reason.clear();
  if (const DWORD error = FindTarget(name, input, target, reason); error != ERROR_SUCCESS) {
    return Fail(reason, error);
  }
  if (!reason.empty()) return false;

  Temporary temporary;
  if (const DWORD error = temporary.Create(target.name); error != ERROR_SUCCESS) {
    return Fail(reason, error);
  }
  if (const DWORD error = temporary.Write(bytes); error != ERROR_SUCCESS) {
    return Fail(reason, error);
  }
  if (const DWORD error = temporary.Close(); error != ERROR_SUCCESS) return Fail(reason, error);
  if (const DWORD error = temporary.RenameOver(target.name, target.keptAttributes);
      error != ERROR_SUCCESS) {
    return Fail(reason, error);
  }
  return true;
}

void WriteStandardOutput(std::string_view text) { WriteStandard(STD_OUTPUT_HANDLE, text); }

void WriteStandardError(std::string_view text) { WriteStandard(STD_ERROR_HANDLE, text); }

void PrepareProcess() {
  // No message box for a drive without a medium or a missing file: a
  // failure is reported on the console like any other.
  (void)::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  (void)::SetConsoleCtrlHandler(RemoveTemporaryOnConsoleEvent, TRUE);
}

}  // namespace candorix::app
