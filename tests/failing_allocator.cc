// operator new and delete for the tests that make memory run out: malloc
// and free, with the rule of failing_allocator.h asked first.
#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace candorix::test {
namespace {

// Replaces the program's global new and delete: the forms of new here pass through Allocate, which
// asks the rule in gRule, shared by all threads, before it calls malloc. A null gRule refuses
// nothing.
std::atomic<const AllocationRule*> gRule{nullptr};

void* Allocate(std::size_t size) noexcept {
  // Loaded once, so the null checks and the call see the same rule even if another thread swaps it
  // meanwhile.
  const AllocationRule* rule = gRule.load();
  if (rule != nullptr && rule->refuse != nullptr && rule->refuse(rule->context, size))
    return nullptr;
  // malloc(0) may return null, which AllocateOrThrow would report as bad_alloc; the rule still
  // sees the size 0.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

// Keeps only the pointer, so the rule must outlive its use; the previous one is returned and can
// be put back.
const AllocationRule* SetAllocationRule(const AllocationRule* rule) { return gRule.exchange(rule); }

}  // namespace candorix::test

void* operator new(std::size_t size) { return candorix::test::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return candorix::test::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return candorix::test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return candorix::test::Allocate(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
