// The tests' one replacement of operator new, for the tests that make
// memory run out: every allocation of the program asks the rule set here,
// which may refuse it (std::bad_alloc, or null from the nothrow forms).
// Without a rule every allocation is malloc's. A test binary that needs it
// compiles failing_allocator.cc in.
#pragma once

#include <atomic>
#include <cstddef>

namespace candorix::test {

// Asked before each allocation of `size` bytes, from whichever thread
// allocates: true refuses it. What it keeps in `context` must be atomic.
struct AllocationRule {
  bool (*refuse)(void* context, std::size_t size) = nullptr;
  void* context = nullptr;
};

// Makes `rule` (null: none) the one every allocation asks, and returns the
// one before. `rule` must outlive its use.
const AllocationRule* SetAllocationRule(const AllocationRule* rule);

// A rule for the life of the object, the one before restored at its end.
class ScopedAllocationRule {
 public:
  explicit ScopedAllocationRule(AllocationRule rule)
      : rule_(rule), before_(SetAllocationRule(&rule_)) {}
  ScopedAllocationRule(const ScopedAllocationRule&) = delete;
  ScopedAllocationRule& operator=(const ScopedAllocationRule&) = delete;
  ~ScopedAllocationRule() { SetAllocationRule(before_); }

 private:
  AllocationRule rule_;
  const AllocationRule* before_;
};

// Refuses allocation `n` from now (0: the next one), and only that one.
class NthAllocationFails {
 public:
  explicit NthAllocationFails(long n) : left_(n), scope_({&Refuse, &left_}) {}
  // Whether the allocation came and was refused.
  bool Fired() const { return left_.load() < 0; }

 private:
  static bool Refuse(void* context, std::size_t) {
    auto* left = static_cast<std::atomic<long>*>(context);
    return left->load() >= 0 && left->fetch_sub(1) == 0;
  }
  std::atomic<long> left_;
  ScopedAllocationRule scope_;
};

// Refuses every allocation that would take the bytes allocated since its
// start past `budget`, and remembers that it did.
class AllocationBudget {
 public:
  explicit AllocationBudget(std::size_t budget) : budget_(budget), scope_({&Refuse, this}) {}
  bool Exceeded() const { return exceeded_.load(); }

 private:
  static bool Refuse(void* context, std::size_t size) {
    auto* self = static_cast<AllocationBudget*>(context);
    if (size > self->budget_ - self->used_.load()) {
      self->exceeded_ = true;
      return true;
    }
    self->used_ += size;
    return false;
  }
  const std::size_t budget_;
  std::atomic<std::size_t> used_{0};
  std::atomic<bool> exceeded_{false};
  ScopedAllocationRule scope_;
};

}  // namespace candorix::test
