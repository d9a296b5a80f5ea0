// Memory for the bytes of a whole file, not cleared before use.
#pragma once

#include <cstddef>

namespace candorix {

// A block of at least the asked-for size. Large blocks come with their pages
// already in memory: taking them in one go costs far less than a page fault
// on the first touch of each page. The last block released through Recycle
// is kept for the next Acquire, so the output of a conversion is built in the
// memory its input was read into.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  // Throws std::bad_alloc when the memory can't be had.
  explicit ByteBuffer(std::size_t capacity);
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ~ByteBuffer();

  char* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }

  // The kept block when there is one of at least `capacity` bytes, else a new one.
  static ByteBuffer Acquire(std::size_t capacity);
  // Keeps the block of `buffer` for the next Acquire, in place of any kept before.
  static void Recycle(ByteBuffer&& buffer);

 private:
  void Release();

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // from mmap rather than operator new
};

}  // namespace candorix
