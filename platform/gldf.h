// Containers (GLDF, or any zip archive) read from memory with minizip: the
// members to convert, listed from the archive's directory and held to the
// limits against zip bombs before any is unpacked, then unpacked one at a
// time, never beyond the size the directory declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/lm63.h"
#include "candorix/luminaire_data.h"
#include "candorix/read_result.h"
#include "files.h"

namespace candorix::platform {

// Whether an input's first bytes are a zip archive's: a local file header
// or the end record of an empty archive.
bool IsZipHead(std::string_view head);

// A member to convert: its name decoded, the path its outputs are named
// after (numbered where it would clash), and where the directory has it.
struct ZipMember {
  std::string name;
  std::string path;
  std::uint64_t size = 0;  // unpacked, as the directory declares
  std::uint64_t directoryOffset = 0;
  std::uint64_t fileNumber = 0;
};

class ZipArchive {
 public:
  ZipArchive() = default;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  // Opens the archive whose bytes are `bytes` (kept by the caller while
  // this is open) and lists the members whose names end in .ldt or .ies,
  // sorted by name, their paths made from `containerPath`. Refuses the
  // archive (kNotZipArchive, kNoContainerMembers, kContainerLimit) with
  // nothing listed. Throws std::bad_alloc when memory runs out.
  ReadResult Open(std::string_view bytes, std::string_view containerPath);
  const std::vector<ZipMember>& Members() const { return members_; }
  // The unpacked bytes of member `index` in `data`, or the member's
  // refusal (kEncryptedMember, kUnsupportedMethod, kDamagedMember). Throws
  // std::bad_alloc when memory runs out.
  ReadResult Unpack(std::size_t index, std::string& data);

  // The archive's bytes as minizip reads them.
  struct Memory {
    const char* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t at = 0;
  };

 private:
  void Close();

  Memory memory_;
  void* zip_ = nullptr;
  std::vector<ZipMember> members_;
};

// The whole of a container `input` opened, after the `head` already read
// from it, in `bytes`: refused (kContainerLimit) as soon as it holds more
// than kContainerMaxBytes, or kSystem when a read fails. Throws
// std::bad_alloc when memory runs out.
ReadResult ReadContainerRest(InputFile& input, std::string_view head, std::string& bytes);
// Opens the container at `path` as every input is opened and reads it
// whole into `bytes`, as ReadContainerRest.
ReadResult ReadContainerFile(const std::string& path, InputFile& input, std::string& bytes);

// Reads a member's (or any input's) `bytes` as the format their content
// says, with the checks the conversion of a file makes: an LM-63 input
// must have an EULUMDAT form that can be written. `notes` gets the notes
// of an LM-63 input. Never throws.
ReadResult ReadInputBytes(std::string_view bytes, LuminaireData& record, InputFormat& format,
                          std::vector<std::string>& notes) noexcept;

}  // namespace candorix::platform
