// The record's file-level operations on Windows: ReadEulumdat from a path,
// and the write behind WriteIes. Paths are UTF-8 and opened by their wide
// names; files are read and written as bytes, with no text-mode translation.
// A file that can't be opened is told by the Windows error code and the
// system's message; a read that fails, by the nearest C library number.
#include <windows.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "candorix/luminaire_data.h"
#include "read_reasons.h"
#include "record_rules.h"
#include "windows_path.h"

namespace candorix {
namespace {

using detail::Handle;

// At most this much per ReadFile or WriteFile call, whose counts are 32 bits.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

std::int64_t ReadHandle(void* context, char* buffer, std::size_t capacity) {
  const HANDLE file = *static_cast<const HANDLE*>(context);
  DWORD got = 0;
  const auto chunk = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
  if (!::ReadFile(file, buffer, chunk, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    return -detail::ErrnoFromWindows(error);
  }
  return got;
}

bool WriteHandle(void* context, const char* data, std::size_t size) {
  const HANDLE file = *static_cast<const HANDLE*>(context);
  while (size != 0) {
    DWORD wrote = 0;
    const auto chunk = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!::WriteFile(file, data, chunk, &wrote, nullptr) || wrote == 0) return false;
    data += wrote;
    size -= wrote;
  }
  return true;
}

ReadResult OpenFailure(ReadError error, DWORD systemError) {
  ReadResult result;
  result.error = error;
  result.systemError = static_cast<int>(systemError);
  result.reason =
      error == ReadError::kSystem ? detail::WindowsErrorText(systemError) : "not a regular file";
  return result;
}

}  // namespace

ReadResult LuminaireData::ReadEulumdat(const std::string& path) noexcept try {
  std::wstring name;
  if (!detail::WindowsPath(path, name)) return OpenFailure(ReadError::kSystem, ::GetLastError());
  // Opening never blocks: a device (NUL, CON), a pipe or a console opens,
  // and the type check below refuses it.
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A directory can't be opened for reading: say what it is.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return OpenFailure(ReadError::kNotRegularFile, 0);
    }
    return OpenFailure(ReadError::kSystem, error);
  }
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return OpenFailure(ReadError::kNotRegularFile, 0);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    return OpenFailure(ReadError::kSystem, ::GetLastError());
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return OpenFailure(ReadError::kNotRegularFile, 0);
  }
  HANDLE handle = file.get();
  ByteSource source;
  source.read = ReadHandle;
  source.context = &handle;
  source.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return ReadEulumdat(source);
} catch (const std::bad_alloc&) {
  return OutOfMemoryResult(0);
}

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex) const {
  // A record FormatIes refuses leaves the file system as it was.
  if (lampSetIndex < 0 || lampSetIndex >= lampSetCount || !ConsistentRecord(*this)) return false;
  std::wstring name;
  try {
    if (!detail::WindowsPath(outputPath, name)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  Handle file(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  HANDLE handle = file.get();
  ByteSink sink;
  sink.write = WriteHandle;
  sink.context = &handle;
  const bool formatted = FormatIes(sink, sourcePath, lampSetIndex);
  // Closed even after a failure, so the file is never left open.
  const bool closed = file.Close();
  return formatted && closed;
}

}  // namespace candorix
