/**
 * @file
 * @brief Reading the EULUMDAT and LM-63 members of a GLDF container (any
 * zip archive).
 *
 * A container's members whose names end in ".ldt" or ".ies" (in any case)
 * are read each as a file of its own, in the order of their names. Each
 * gets the path its outputs are named after: the container's directory and
 * one safe file name made of the container's file name and the member's
 * name (ContainerMemberPath()), numbered where two would clash; the
 * paths of their outputs, numbered where two would clash as the command
 * line numbers them, are ContainerOutputPaths().
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/export.h"
#include "candorix/lm63.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_options.h"
#include "candorix/read_result.h"
#include "candorix/version.h"

namespace candorix {
inline namespace v1 {

/** @brief One EULUMDAT or LM-63 member of a container, read. */
struct ContainerMember {
  /**
   * @brief The member's name in the container, in UTF-8: as stored where the
   * archive marks it UTF-8, else from its Unicode path field, else decoded
   * from code page 437. Folders are separated by "/" as the archive has them.
   */
  std::string name;
  /**
   * @brief The path the member's outputs are named after, as if it were a
   * file beside the container: OutputPath() of it names the LM-63 outputs
   * of an EULUMDAT member, its extension "ldt" the EULUMDAT output of an
   * LM-63 member. Outputs of two members can still meet on one name;
   * ContainerOutputPaths() gives every output's path as the command line
   * writes it, each one of its own.
   */
  std::string path;
  /** @brief The member's format, by its content. */
  InputFormat format = InputFormat::kEulumdat;
  /**
   * @brief Whether the member was read and converts, and if not why: its
   * data could not be had (ReadError::kEncryptedMember,
   * ReadError::kUnsupportedMethod, ReadError::kDamagedMember), or its
   * reader's refusal, or (for an LM-63 member) a record EULUMDAT cannot
   * hold or write, as the command line refuses it.
   */
  ReadResult result;
  /** @brief The record read; as the reader left it when `result` is a refusal. */
  LuminaireData record;
  /**
   * @brief What the EULUMDAT form of an LM-63 member does not hold as the
   * member has it (Lm63Details::notes); empty for an EULUMDAT member.
   */
  std::vector<std::string> notes;
};

/**
 * @brief The limits a container is held to, against archives that claim
 * or unpack to more than a photometry container holds: a container beyond
 * any of them is refused whole (ReadError::kContainerLimit), before any
 * member is read.
 */
inline constexpr std::uint64_t kContainerMaxBytes = 256u << 20;       ///< The container.
inline constexpr std::uint64_t kContainerMaxEntries = 10000;          ///< Its entries, of any kind.
inline constexpr std::uint64_t kContainerMaxMemberBytes = 64u << 20;  ///< One member, unpacked.
inline constexpr std::uint64_t kContainerMaxTotalBytes = 256u << 20;  ///< All members, unpacked.

/**
 * @brief Reads the EULUMDAT and LM-63 members of the container (a zip
 * archive) whose bytes are `bytes`.
 *
 * The container is refused whole when it is no readable zip archive
 * (ReadError::kNotZipArchive), holds no member named .ldt or .ies
 * (ReadError::kNoContainerMembers), or exceeds a limit
 * (ReadError::kContainerLimit, checked from the archive's directory before
 * any member is read); `members` is then empty. Otherwise every such member
 * is in `members`, in the order of their names, each with its own result:
 * one member that fails leaves the others read. The unpacked data of a
 * member never exceeds its declared size; a member whose data do not match
 * it (a CRC or a length that differs) is refused.
 * @param bytes The container's bytes.
 * @param containerPath The container's path, which the members' paths are
 *   made from; a name for one held in memory.
 * @param members Replaced by the members read.
 * @return Success when the container was read, whatever its members gave;
 *   ReadError::kOutOfMemory when memory ran out.
 */
CANDORIX_API ReadResult ParseContainer(std::string_view bytes, std::string_view containerPath,
                                       std::vector<ContainerMember>& members) noexcept;

/**
 * @brief ParseContainer() on the regular file at `path`, opened and read
 * as ReadEulumdat(path) opens and reads a file.
 * @param path The container's path.
 * @param members Replaced by the members read.
 * @return As ParseContainer(); ReadError::kSystem (with
 *   ReadResult::systemError) or ReadError::kNotRegularFile as
 *   LuminaireData::ReadEulumdat(const std::string&) gives them.
 */
CANDORIX_API ReadResult ReadContainer(const std::string& path,
                                      std::vector<ContainerMember>& members) noexcept;

/**
 * @brief The paths the command line writes each member's outputs to when
 * it converts the container, in the members' order.
 *
 * For each member of `members` (as ParseContainer() or ReadContainer() gave
 * them) the paths of its outputs in order: an EULUMDAT member's LM-63 files,
 * one per lamp set, named by OutputPath() of its `path` in the edition
 * `options` name; an LM-63 member's one EULUMDAT file, its `path` with the
 * extension "ldt"; none for a member whose `result` is a refusal. Outputs
 * of different members can meet on one name: an ".ies" member holding
 * EULUMDAT beside the ".ldt" of its name, "A.LDT" and "a.ies" on a system
 * that ignores case, lamp-set numbers ("lamp_00.ies") meeting another
 * member's name. So an output whose name an earlier output took, ignoring
 * the case of ASCII letters, is numbered " (2)", " (3)", ... before its
 * extension ("dir/product.gldf_ldc_a (2).ies"), exactly as the command line
 * numbers the files it writes; every path given is then one of its own.
 * Only each member's `path`, `format`, `result` and `record.lampSetCount`
 * count.
 * @param members The container's members, in the order they were read.
 * @param options The outputs' options; only the edition counts.
 * @return One list of paths per member. Throws std::bad_alloc when memory
 *   runs out.
 */
CANDORIX_API std::vector<std::vector<std::string>> ContainerOutputPaths(
    const std::vector<ContainerMember>& members, const OutputOptions& options);

}  // namespace v1
}  // namespace candorix
