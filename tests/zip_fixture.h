// Zip archives assembled byte by byte for the tests, so that every field a
// hostile archive could lie in (names, flags, methods, sizes, CRCs) can be
// set as a test needs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace candorix::test {

struct ZipEntry {
  explicit ZipEntry(std::string entryName, std::string entryData = {})
      : name(std::move(entryName)), data(std::move(entryData)) {}
  ZipEntry Stored() const {
    return With([](ZipEntry& e) { e.deflate = false; });
  }
  ZipEntry Flags(std::uint16_t f) const {
    return With([f](ZipEntry& e) { e.flags = f; });
  }
  ZipEntry Method(std::uint16_t m) const {
    return With([m](ZipEntry& e) { e.method = m; });
  }
  ZipEntry Crc(std::uint32_t c) const {
    return With([c](ZipEntry& e) { e.crc = c; });
  }
  ZipEntry Size(std::uint32_t s) const {
    return With([s](ZipEntry& e) { e.size = s; });
  }
  ZipEntry Extra(std::string x) const {
    return With([&x](ZipEntry& e) { e.extra = x; });
  }
  template <typename Change>
  ZipEntry With(Change change) const {
    ZipEntry copy = *this;
    change(copy);
    return copy;
  }

  std::string name;  // as stored, any bytes
  std::string data;  // the unpacked bytes
  bool deflate = true;
  std::uint16_t flags = 0;
  // Written as the method in place of stored (0) or deflated (8) when set.
  std::optional<std::uint16_t> method;
  std::string extra;  // the directory's extra fields (the local header has none)
  // What the headers declare in place of the data's own CRC and size.
  std::optional<std::uint32_t> crc;
  std::optional<std::uint32_t> size;
};

// The archive of `entries`, in order, with its directory and end record.
std::string ZipArchiveBytes(const std::vector<ZipEntry>& entries);

// `data` deflated raw, as a zip member holds it.
std::string Deflated(std::string_view data);

}  // namespace candorix::test
