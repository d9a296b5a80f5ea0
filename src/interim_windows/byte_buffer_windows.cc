// Interim: ByteBuffer for Windows until the new core lands: every block from
// operator new (no mmap there).
#include <utility>

#include "byte_buffer.h"

namespace candorix {
namespace {

// One spare block per thread, so Acquire and Recycle need no lock.
thread_local ByteBuffer kept;

}  // namespace

ByteBuffer::ByteBuffer(std::size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    // The old block has to go before its pointer is overwritten; on a self-move this would free
    // the very block to be kept.
    Release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

ByteBuffer::~ByteBuffer() { Release(); }

void ByteBuffer::Release() {
  delete[] data_;
  data_ = nullptr;
  capacity_ = 0;
  mapped_ = false;
}

ByteBuffer ByteBuffer::Acquire(std::size_t capacity) {
  // Moving out empties `kept`, so the block has one owner. Its old bytes are still in it, and it
  // may be larger than asked.
  if (kept.data_ != nullptr && kept.capacity_ >= capacity) return std::move(kept);
  return ByteBuffer(capacity);
}

void ByteBuffer::Recycle(ByteBuffer&& buffer) {
  // An empty buffer must not displace the spare.
  if (buffer.data_ != nullptr) kept = std::move(buffer);
}

}  // namespace candorix
