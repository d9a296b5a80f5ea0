/*
 * Hands out raw blocks of memory and takes them back, from mmap for large sizes and from operator
 * new for the rest. Each block has one owner: a move empties its source, and Release frees by the
 * way the block was obtained. Acquire and Recycle pass one spare block per thread between users.
 */
#include "byte_buffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace candorix {
namespace {

// From this size on a block is mapped with its pages populated. Under
// AddressSanitizer every block comes from operator new, where overruns show.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMapSize = static_cast<std::size_t>(-1);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kMapSize = static_cast<std::size_t>(-1);
#else
constexpr std::size_t kMapSize = std::size_t{64} << 10;
#endif
#else
constexpr std::size_t kMapSize = std::size_t{64} << 10;
#endif

// The block Recycle keeps; each thread has its own.
thread_local ByteBuffer kept;

}  // namespace

ByteBuffer::ByteBuffer(std::size_t capacity) : capacity_(capacity) {
  if (capacity >= kMapSize) {
    void* block = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(block);
    mapped_ = true;
  } else {
    data_ = new char[capacity];
  }
}

// The source is left with a null pointer, so its destructor frees nothing.
ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

ByteBuffer::~ByteBuffer() { Release(); }

void ByteBuffer::Release() {
  if (data_ == nullptr) return;
  if (mapped_) {
    ::munmap(data_, capacity_);
  } else {
    delete[] data_;
  }
  // The fields are cleared because operator= goes on using the object after this call.
  data_ = nullptr;
  capacity_ = 0;
  mapped_ = false;
}

ByteBuffer ByteBuffer::Acquire(std::size_t capacity) {
  // Moving out of `kept` empties it, so the block has one user at a time. A kept block that is too
  // small stays where it is.
  if (kept.data_ != nullptr && kept.capacity_ >= capacity) return std::move(kept);
  return ByteBuffer(capacity);
}

void ByteBuffer::Recycle(ByteBuffer&& buffer) {
  // An empty buffer is passed over, as moving it in would free the kept block and leave nothing in
  // its place.
  if (buffer.data_ != nullptr) kept = std::move(buffer);
}

}  // namespace candorix
