// A zip archive read from memory through minizip's own I/O callbacks: the
// container's file is read by the file layer, as every input is, and
// minizip never opens a file itself.
#include "gldf.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "candorix/gldf.h"
#include "candorix/output_path.h"
#include "output_path.h"
#include "read_reasons.h"
#include "safe_name.h"
#include "write_eulumdat.h"
#include "zip_names.h"

namespace candorix::platform {
namespace {

using Memory = ZipArchive::Memory;

// The opaque pointer, set by Open to the archive's Memory, comes back as the stream, so the read,
// tell and seek callbacks below all work on that one cursor. The file name and mode go unused.
voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* memory = static_cast<Memory*>(stream);
  // This can't wrap below zero: reads stop at the end and SeekMemory refuses positions past it, so
  // at never exceeds size. A read across the end is cut short; one at the end returns 0.
  const std::uint64_t left = memory->size - memory->at;
  const std::uint64_t n = std::min<std::uint64_t>(size, left);
  if (n != 0) std::memcpy(buffer, memory->data + memory->at, static_cast<std::size_t>(n));
  memory->at += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->at; }

// minizip steps back within a directory entry by a relative seek of a
// negative number held in an unsigned one: 64 bits wide, or the width of
// uLong (32 bits on Windows). An archive in memory is far smaller than
// 2^31 bytes, so no forward step is that long.
std::int64_t RelativeStep(ZPOS64_T offset) {
  if constexpr (sizeof(uLong) == 4) {
    // With a 32-bit uLong, a step of -4 arrives as 4,294,967,292; taking off 2^32 gives -4 again.
    // Values of 2^32 and more were widened with their sign, so the plain cast below restores them.
    if (offset >= (ZPOS64_T{1} << 31) && offset < (ZPOS64_T{1} << 32)) {
      return static_cast<std::int64_t>(offset) - (std::int64_t{1} << 32);
    }
  }
  return static_cast<std::int64_t>(offset);
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* memory = static_cast<Memory*>(stream);
  std::int64_t base = 0;
  std::int64_t step = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_SET) {
    // Compared while still unsigned, so a huge offset can't turn negative in the cast. Seeking to
    // exactly the end is allowed.
    if (offset > memory->size) return -1;
    step = static_cast<std::int64_t>(offset);
  } else if (origin == ZLIB_FILEFUNC_SEEK_CUR || origin == ZLIB_FILEFUNC_SEEK_END) {
    base = static_cast<std::int64_t>(origin == ZLIB_FILEFUNC_SEEK_CUR ? memory->at : memory->size);
    step = RelativeStep(offset);
    const auto size = static_cast<std::int64_t>(memory->size);
    // Keeps the target within 0 and size without first forming a sum that could overflow. In 100
    // bytes with the cursor at 40, steps from -40 to 60 pass. A refused seek leaves the cursor
    // where it was.
    if (step < -base || step > size - base) return -1;
  } else {
    return -1;
  }
  memory->at = static_cast<std::uint64_t>(base + step);
  return 0;
}

// Nothing to release: the Memory belongs to the ZipArchive and the bytes to its caller.
int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }
// A short read from memory means the end of the bytes, not a failed device, so there is no error
// to report.
int ZCALLBACK ErrorMemory(voidpf, voidpf) { return 0; }

// Whether a member's name ends in .ldt or .ies, in any case.
bool IsPhotometryName(std::string_view name) {
  // Without this, size() - 4 would wrap for a shorter name and substr would throw.
  if (name.size() < 4) return false;
  const std::string_view extension = name.substr(name.size() - 4);
  return SameIgnoringCase(extension, ".ldt") || SameIgnoringCase(extension, ".ies");
}

// The bytes the directory gives of the current entry: its name and its
// extra fields, each at most 65,535 bytes.
struct EntryBytes {
  unz_file_info64 info{};
  std::string name;
  std::string extra;
};

// Asks minizip twice: first without buffers, for the lengths of the name and the extra fields,
// then with buffers of those lengths. False means the entry can't be read, which Open treats as a
// damaged directory.
bool ReadEntry(unzFile zip, EntryBytes& entry) {
  if (unzGetCurrentFileInfo64(zip, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  entry.name.resize(entry.info.size_filename);
  entry.extra.resize(entry.info.size_file_extra);
  // One byte more than each needs: minizip ends what fits with a NUL.
  std::string name(entry.name.size() + 1, '\0');
  std::string extra(entry.extra.size() + 1, '\0');
  if (unzGetCurrentFileInfo64(zip, &entry.info, name.data(), static_cast<uLong>(name.size()),
                              extra.data(), static_cast<uLong>(extra.size()), nullptr,
                              0) != UNZ_OK) {
    return false;
  }
  // Copied by length, not up to a NUL, so a NUL inside the name or the extra fields is kept and
  // the added terminator is dropped.
  entry.name.assign(name.data(), entry.name.size());
  entry.extra.assign(extra.data(), entry.extra.size());
  return true;
}

}  // namespace

bool IsZipHead(std::string_view head) {
  return head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06");
}

ZipArchive::~ZipArchive() { Close(); }

// Can be called in any state, open or not. Open runs it first and again on its refusals once
// minizip has the archive, which is what leaves nothing listed after a failure.
void ZipArchive::Close() {
  if (zip_ != nullptr) unzClose(static_cast<unzFile>(zip_));
  zip_ = nullptr;
  members_.clear();
}

ReadResult ZipArchive::Open(std::string_view bytes, std::string_view containerPath) {
  Close();
  if (bytes.size() > kContainerMaxBytes) {
    return ContainerLimitResult("the zip archive is", bytes.size(), "bytes", kContainerMaxBytes,
                                "256 MiB");
  }
  // An archive of no entries is its end record alone, which minizip does
  // not find at the very start of the bytes.
  if (bytes.size() >= 22 && bytes.starts_with("PK\x05\x06") && bytes[10] == 0 && bytes[11] == 0) {
    return NoContainerMembersResult();
  }
  memory_ = {bytes.data(), bytes.size(), 0};
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenMemory;
  functions.zread_file = ReadMemory;
  functions.zwrite_file = WriteMemory;
  functions.ztell64_file = TellMemory;
  functions.zseek64_file = SeekMemory;
  functions.zclose_file = CloseMemory;
  functions.zerror_file = ErrorMemory;
  // minizip keeps this pointer until the archive is closed, so memory_ has to be a member that
  // stays at its address, not a local of Open.
  functions.opaque = &memory_;
  unzFile zip = unzOpen2_64("", &functions);
  if (zip == nullptr) {
    return NotZipArchiveResult("no central directory that can be read");
  }
  zip_ = zip;
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
    Close();
    return NotZipArchiveResult("no central directory that can be read");
  }
  if (global.number_entry > kContainerMaxEntries) {
    Close();
    return ContainerLimitResult("the zip archive has", global.number_entry, "entries",
                                kContainerMaxEntries, "");
  }
  EntryBytes entry;
  std::uint64_t total = 0;
  // An archive without entries goes straight to the end of the list, so it is refused for having
  // no members, not as damaged.
  int step = global.number_entry == 0 ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(zip);
  for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
    // Leaving the loop by break keeps step at UNZ_OK. Only a walk that reached the end of the list
    // passes the test after the loop, so an entry that can't be read refuses the whole archive.
    if (!ReadEntry(zip, entry)) break;
    // A folder's entry holds nothing.
    if (!entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\')) continue;
    std::string name =
        ZipMemberName(entry.name, static_cast<std::uint16_t>(entry.info.flag), entry.extra);
    if (!IsPhotometryName(name)) continue;
    const std::uint64_t size = entry.info.uncompressed_size;
    if (size > kContainerMaxMemberBytes) {
      Close();
      return ContainerLimitResult("member " + name + " unpacks to", size, "bytes",
                                  kContainerMaxMemberBytes, "64 MiB");
    }
    // Only members to convert count towards the total. With limits of 64 MiB a member and 256 MiB
    // in all, four full members just pass and one more byte is refused. The member limit, tested
    // first, also keeps this sum from wrapping.
    total += size;
    if (total > kContainerMaxTotalBytes) {
      Close();
      return ContainerLimitResult("the members to convert unpack to", total, "bytes",
                                  kContainerMaxTotalBytes, "256 MiB");
    }
    // The place in the directory lets Unpack go straight to the member, in any order, without
    // walking the list again.
    unz64_file_pos position{};
    if (unzGetFilePos64(zip, &position) != UNZ_OK) break;
    ZipMember& member = members_.emplace_back();
    member.name = std::move(name);
    member.size = size;
    member.directoryOffset = position.pos_in_zip_directory;
    member.fileNumber = position.num_of_file;
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) {
    Close();
    return NotZipArchiveResult("its central directory is damaged");
  }
  if (members_.empty()) {
    Close();
    return NoContainerMembersResult();
  }
  // Sorted before the paths are made, because the order decides which of two clashing names gets
  // the number. Members with equal names keep their directory order.
  std::stable_sort(members_.begin(), members_.end(),
                   [](const ZipMember& a, const ZipMember& b) { return a.name < b.name; });
  // Each path its own, ignoring case: a later one that clashes is numbered.
  const PathParts parts = SplitPath(containerPath);
  const std::size_t fileStart = parts.drive.size() + parts.directory.size();
  const std::string_view directory = containerPath.substr(0, fileStart);
  const std::string_view file = containerPath.substr(fileStart);
  std::vector<std::string> inside;
  inside.reserve(members_.size());
  // For container "in/a.gldf" and member "x/b.ldt" this gives "a.gldf/x/b.ldt". The directory
  // "in/" is left out of the renaming and put back unchanged below. Names are matched to members
  // by index, so members_ must not be reordered in between.
  for (const ZipMember& member : members_) {
    std::string& path = inside.emplace_back(file);
    path += '/';
    path += member.name;
  }
  std::vector<std::string> names = UniqueSafeNames(inside);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    members_[i].path.assign(directory);
    members_[i].path += names[i];
  }
  return {};
}

// Needs a successful Open and an index below Members().size(); neither is checked. Members share
// minizip's single current entry, so calls must not overlap. Every refusal returns with data
// empty.
ReadResult ZipArchive::Unpack(std::size_t index, std::string& data) {
  data.clear();
  const ZipMember& member = members_[index];
  auto* zip = static_cast<unzFile>(zip_);
  unz64_file_pos position{member.directoryOffset, member.fileNumber};
  unz_file_info64 info{};
  if (unzGoToFilePos64(zip, &position) != UNZ_OK ||
      unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return DamagedMemberResult("its directory entry can't be read again");
  }
  // Bit 0 of the flags marks an encrypted entry. This and the method are tested before the entry
  // is opened, so that each gets its own refusal and not that of a damaged header.
  if ((info.flag & 1) != 0) return EncryptedMemberResult();
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
    return UnsupportedMethodResult(static_cast<std::uint32_t>(info.compression_method));
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    return DamagedMemberResult("its local header does not match the directory");
  }
  // Never more than the directory declares, which the limits have allowed;
  // memory follows the data that come, not the size declared.
  const auto declared = static_cast<std::size_t>(member.size);
  data.reserve(std::min<std::size_t>(declared, std::size_t{1} << 20));
  int status = 0;
  while (data.size() < declared) {
    const std::size_t at = data.size();
    // A member of 70,000 bytes is read as 65,536 and then 4,464. The string grows by one chunk,
    // then shrinks to what came; a negative status is an error code and counts as no bytes. A
    // declared size of 0 skips the loop.
    const std::size_t chunk = std::min<std::size_t>(declared - at, std::size_t{1} << 16);
    data.resize(at + chunk);
    status = unzReadCurrentFile(zip, data.data() + at, static_cast<unsigned>(chunk));
    data.resize(at + static_cast<std::size_t>(std::max(status, 0)));
    if (status <= 0) break;
  }
  const std::size_t got = data.size();
  // minizip compares the CRC on closing, and only when the entry was read to its end. Data that
  // stop early are therefore caught by their length below, and a read error is reported ahead of
  // both.
  const int closed = unzCloseCurrentFile(zip);
  if (status < 0) {
    data.clear();
    return DamagedMemberResult(status == Z_DATA_ERROR ? "its compressed data are damaged"
                                                      : "its data are cut short");
  }
  if (got < declared) {
    data.clear();
    return DamagedMemberResult("its data end before its declared size");
  }
  if (closed == UNZ_CRCERROR) {
    data.clear();
    return DamagedMemberResult("its CRC does not match");
  }
  return {};
}

ReadResult ReadContainerRest(InputFile& input, std::string_view head, std::string& bytes) {
  bytes.clear();
  // Refuses by the stated size before reading anything. The loop below counts the bytes that
  // really came, so a file that grows meanwhile is still held to the limit.
  if (input.Size() > kContainerMaxBytes) {
    return ContainerLimitResult("the zip archive is", input.Size(), "bytes", kContainerMaxBytes,
                                "256 MiB");
  }
  bytes.reserve(static_cast<std::size_t>(input.Size()) + 1);
  // These bytes have already been taken from the input and won't be read again, so they must go in
  // front of the rest.
  bytes.append(head);
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  for (;;) {
    if (bytes.size() > kContainerMaxBytes) {
      bytes.clear();
      return ContainerLimitResult("the zip archive is at least", bytes.size(), "bytes",
                                  kContainerMaxBytes, "256 MiB");
    }
    const std::size_t at = bytes.size();
    bytes.resize(at + kChunk);
    // Fewer bytes than asked is not the end: reading goes on until 0. A negative result is a
    // system error code with its sign turned.
    const std::int64_t got = input.Read(bytes.data() + at, kChunk);
    bytes.resize(at + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    if (got == 0) return {};
    if (got < 0) {
      bytes.clear();
      ReadResult result = Failure(ReadError::kSystem, 0, SystemErrorText(static_cast<int>(-got)));
      result.systemError = static_cast<int>(-got);
      return result;
    }
  }
}

ReadResult ReadContainerFile(const std::string& path, InputFile& input, std::string& bytes) {
  std::string reason;
  if (!input.Open(path, reason)) {
    const FileFailure failure = input.Failure();
    // Any failure to open other than a system error is reported as not a regular file. In both
    // cases bytes is left as it was.
    ReadResult result = Failure(
        failure.code == FileError::kSystem ? ReadError::kSystem : ReadError::kNotRegularFile, 0,
        std::move(reason));
    result.systemError = failure.systemError;
    return result;
  }
  // The file has just been opened and nothing read from it, so there is no head to pass on.
  return ReadContainerRest(input, {}, bytes);
}

ReadResult ReadInputBytes(std::string_view bytes, LuminaireData& record, InputFormat& format,
                          std::vector<std::string>& notes) noexcept {
  try {
    notes.clear();
    format = DetectInputFormat(bytes);
    // Whatever is not detected as LM-63 is parsed as EULUMDAT, so content of no known format gets
    // that parser's refusal. Notes stay empty on this path.
    if (format != InputFormat::kLm63) return record.ParseEulumdat(bytes);
    Lm63Details details;
    // Each check runs only if the one before passed, and the first refusal is the one returned. A
    // refusal by the last check can therefore come with notes, while an earlier one comes without.
    ReadResult result = record.ParseLm63(bytes, details);
    if (result) result = CheckEulumdatForm(details);
    // The notes of a file whose light EULUMDAT holds, even where its texts
    // keep it from being written.
    if (result) notes = details.notes;
    if (result) result = CheckEulumdatConversion(record, details);
    return result;
  } catch (const std::bad_alloc&) {
    // Memory running out becomes a result here, since an exception leaving a noexcept function
    // would end the program.
    return OutOfMemoryResult(0);
  }
}

}  // namespace candorix::platform
