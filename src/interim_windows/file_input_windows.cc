// Interim: ReadRegularFile for Windows until the core's file layer
// (file_io_windows.cc) replaces file_input.cc.
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "file_input.h"
#include "windows_path.h"

namespace candorix {

bool ReadRegularFile(const std::string& path, FileContent& content) {
  std::wstring name;
  if (!detail::WindowsPath(path, name)) return false;
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Pipes, consoles and devices such as NUL can be opened by name but are refused here.
  bool ok = ::GetFileType(file) == FILE_TYPE_DISK;
  LARGE_INTEGER size{};
  if (ok) ok = ::GetFileSizeEx(file, &size) != 0;
  if (ok) {
    // The extra byte leaves room after the whole file, so the read that finds the end needs no
    // larger buffer: 10000 bytes ask for 10001.
    auto capacity = static_cast<std::size_t>(size.QuadPart) + 1;
    if (capacity < 4096) capacity = 4096;
    content.buffer = ByteBuffer::Acquire(capacity);
    content.size = 0;
    for (;;) {
      if (content.size == content.buffer.capacity()) {
        ByteBuffer larger(2 * content.size);
        std::memcpy(larger.data(), content.buffer.data(), content.size);
        content.buffer = std::move(larger);
      }
      std::size_t room = content.buffer.capacity() - content.size;
      // ReadFile takes a 32-bit count; without the cap, the cast below could cut a large room down
      // to a wrong or zero count.
      if (room > 0x40000000) room = 0x40000000;
      DWORD got = 0;
      if (!::ReadFile(file, content.buffer.data() + content.size, static_cast<DWORD>(room), &got,
                      nullptr)) {
        // Leaves the loop instead of returning, so that the handle is still closed; `content`
        // keeps the part read so far.
        ok = false;
        break;
      }
      if (got == 0) break;
      content.size += got;
    }
  }
  ::CloseHandle(file);
  return ok;
}

}  // namespace candorix
