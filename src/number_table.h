// A table of values computed by one function, entry i being entry(i): built
// by the compiler into the program, or, in the WebAssembly module (which
// goes out with the web page, where every byte is downloaded), filled when
// the module starts, so that it costs its memory but not its size.
#pragma once

#include <array>
#include <cstddef>

namespace candorix {

#ifdef __EMSCRIPTEN__
template <typename T, std::size_t N, T (*entry)(std::size_t)>
class NumberTable {
 public:
  // Not constexpr, so that the values are computed at start-up, not stored.
  NumberTable() {
    for (std::size_t i = 0; i < N; ++i) values_[i] = entry(i);
  }
  const T& operator[](std::size_t i) const { return values_[i]; }
  static constexpr std::size_t size() { return N; }

 private:
  std::array<T, N> values_;
};

template <typename T, std::size_t N, T (*entry)(std::size_t)>
inline const NumberTable<T, N, entry> kNumberTable;
#else
template <typename T, std::size_t N, T (*entry)(std::size_t)>
inline constexpr std::array<T, N> kNumberTable = [] {
  std::array<T, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = entry(i);
  return values;
}();
#endif

}  // namespace candorix
