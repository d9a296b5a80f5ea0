// Windows names from the UTF-8 paths the library and the command line use
// (UTF-16 for the wide system calls, with the \\?\ form for paths too long
// for the classic limit of 260 characters), and the system's messages.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

namespace candorix::detail {

// Closes a handle on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) (void)::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Gives the handle up to the caller.
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes now and reports whether the close succeeded.
  bool Close() { return ::CloseHandle(Release()) != 0; }

 private:
  HANDLE handle_;
};

// `text` as UTF-16. Returns false for bytes that are not UTF-8.
inline bool WideFromUtf8(std::string_view text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  if (text.size() > 0x7fffffff) return false;
  const int size = static_cast<int>(text.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                               length) == length;
}

// `wide` as UTF-8; a lone surrogate becomes U+FFFD.
inline std::string Utf8FromWide(std::wstring_view wide) {
  std::string text;
  if (wide.empty() || wide.size() > 0x7fffffff) return text;
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  text.resize(static_cast<std::size_t>(length));
  if (::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr) !=
      length) {
    text.clear();
  }
  return text;
}

// The name to hand the wide file functions for the UTF-8 `path`. A path
// shorter than the classic limit is kept as it is, so that Windows reads it
// as always (both separators, drive-relative forms, device names such as
// NUL). A longer one becomes absolute in the \\?\ form, which has no such
// limit but takes no '/', '.' or '..': GetFullPathNameW resolves those first.
// Returns false, with ERROR_NO_UNICODE_TRANSLATION set, for a path that is
// not UTF-8.
inline bool WindowsPath(std::string_view path, std::wstring& name) {
  if (!WideFromUtf8(path, name)) {
    ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  // The limit for a directory's name, the lowest of them (MAX_PATH - 12).
  constexpr std::size_t kClassicLimit = 248;
  if (name.size() < kClassicLimit || name.starts_with(L"\\\\?\\") || name.starts_with(L"\\\\.\\")) {
    return true;
  }
  std::wstring full(name.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return false;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  if (full.starts_with(L"\\\\")) {
    name = L"\\\\?\\UNC\\" + full.substr(2);
  } else if (full.size() >= 2 && full[1] == L':') {
    name = L"\\\\?\\" + full;
  } else {
    name = std::move(full);
  }
  return true;
}

// The system's message for the error code `error` in UTF-8, without the
// final period: "The system cannot find the file specified".
inline std::string WindowsErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring_view message(text, text == nullptr ? 0 : length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.remove_suffix(1);
  }
  std::string reason = Utf8FromWide(message);
  if (text != nullptr) (void)::LocalFree(text);
  if (reason.empty()) reason = "system error " + std::to_string(error);
  return reason;
}

// The C library's error number closest to the Windows error `error`, for
// the reader, which names a read error by that number.
inline int ErrnoFromWindows(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    default:
      return EIO;
  }
}

}  // namespace candorix::detail

#endif
