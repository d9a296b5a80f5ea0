/*
 * Builds zip archives in memory as strings of little-endian fields. One pass over the entries
 * grows two strings together: the archive, with a local header and the member's bytes, and the
 * central directory, which is appended after the last member and followed by the end record.
 * Overrides in an entry change only what the headers declare, so they can contradict the bytes
 * that follow.
 */
#include "zip_fixture.h"

#include <zlib.h>

#include <stdexcept>

namespace candorix::test {
namespace {

// Keeps only the low 16 bits, low byte first: 0x1234 goes out as 34 12, and 65536 as 0.
void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::string Deflated(std::string_view data) {
  z_stream stream{};
  // Negative window bits give raw deflate with no zlib header or trailer, the form zip method 8
  // holds.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // With room for the bound, a single Z_FINISH call can complete the stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

std::string ZipArchiveBytes(const std::vector<ZipEntry>& entries) {
  std::string archive;
  std::string directory;
  for (const ZipEntry& entry : entries) {
    const std::string stored = entry.deflate ? Deflated(entry.data) : entry.data;
    // An override changes only this number; whether the bytes are deflated still depends on
    // `deflate`.
    const std::uint16_t method = entry.method.value_or(entry.deflate ? 8 : 0);
    // Taken over the unpacked bytes, not the stored ones.
    const std::uint32_t crc = entry.crc.value_or(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                         static_cast<uInt>(entry.data.size()))));
    const std::uint32_t size = entry.size.value_or(static_cast<std::uint32_t>(entry.data.size()));
    // Must be read before the local header is appended, since the directory entry points at that
    // header's start.
    const auto offset = static_cast<std::uint32_t>(archive.size());
    // The fields both headers share, from the version needed on.
    std::string common;
    Put16(common, 20);
    Put16(common, entry.flags);
    Put16(common, method);
    Put32(common, 0x00210000);  // 1980-01-01 00:00
    Put32(common, crc);
    // The packed size is always the real one; only the unpacked size can be overridden.
    Put32(common, static_cast<std::uint32_t>(stored.size()));
    Put32(common, size);
    Put16(common, static_cast<std::uint32_t>(entry.name.size()));
    archive += "PK\x03\x04";
    archive += common;
    // Extra length, zero even when the directory entry has extra fields.
    Put16(archive, 0);
    archive += entry.name;
    archive += stored;
    directory += "PK\x01\x02";
    // Version made by, which only the directory header has ahead of the shared fields.
    Put16(directory, 20);
    directory += common;
    Put16(directory, static_cast<std::uint32_t>(entry.extra.size()));
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += entry.name;
    directory += entry.extra;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  archive += "PK\x05\x06";
  // This disk's number, then the disk where the directory starts.
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put32(archive, static_cast<std::uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, 0);
  return archive;
}

}  // namespace candorix::test
