/**
 * @file
 * @brief The names the command line gives its output files.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/export.h"
#include "candorix/output_options.h"
#include "candorix/version.h"

namespace candorix {
inline namespace v1 {

/**
 * @brief The path of the output for one lamp set, as the command line names it.
 *
 * The input's drive, directory and base name with the extension "ies" for
 * a single lamp set, else "i" and the index with at least two digits. Both
 * / and \ separate directories, a colon as the second character marks a
 * drive, and the extension is the part from the last dot of the file name.
 * @param inputPath The input's path, as given.
 * @param lampSetIndex The lamp set, from 0.
 * @param lampSetCount The number of lamp sets in the file.
 * @return The path. Throws std::bad_alloc when memory runs out.
 */
CANDORIX_API std::string OutputPath(std::string_view inputPath, std::int32_t lampSetIndex,
                                    std::int32_t lampSetCount);

/**
 * @brief OutputPath() for outputs of the edition `options` name.
 *
 * LM-63-1995 outputs are named as above. LM-63-2002 and -2019 outputs all
 * end in ".ies", the extension programs open: a single lamp set's is the
 * base name and ".ies", several lamp sets' the base name, "_", the index
 * with at least two digits and ".ies" (lamp_00.ies, lamp_01.ies, ...).
 * @param inputPath The input's path, as given.
 * @param lampSetIndex The lamp set, from 0.
 * @param lampSetCount The number of lamp sets in the file.
 * @param options The outputs' options; only the edition counts.
 * @return The path. Throws std::bad_alloc when memory runs out.
 */
CANDORIX_API std::string OutputPath(std::string_view inputPath, std::int32_t lampSetIndex,
                                    std::int32_t lampSetCount, const OutputOptions& options);

/**
 * @brief The path a container's member is converted as, as if it were a
 * file beside the container.
 *
 * The container's drive and directory as given, then one safe file name
 * made of the container's file name, "/" and the member's name: its parts
 * (split at / and \) each with the characters no file name may hold on
 * Windows (U+0000 to U+001F, U+007F to U+009F, < > : " / \ | ? *) as "_"
 * and its trailing dots and blanks removed, the empty parts (and so "." and
 * "..") left out, the rest joined by "_", a "_" before a Windows device
 * name (CON, NUL, COM1, ...), and at most 200 UTF-16 units, keeping an
 * extension of 1 to 8 and never cutting a character. "dir/product.gldf"
 * and "ldc/lamp.ldt" give "dir/product.gldf_ldc_lamp.ldt", whose outputs
 * OutputPath() names "dir/product.gldf_ldc_lamp.ies". Names of one
 * container that are the same but for ASCII case are told apart by
 * ReadContainer(), which numbers them ("name (2).ldt").
 * @param containerPath The container's path, as given.
 * @param memberName The member's name inside the container, in UTF-8.
 * @return The path. Throws std::bad_alloc when memory runs out.
 */
CANDORIX_API std::string ContainerMemberPath(std::string_view containerPath,
                                             std::string_view memberName);

}  // namespace v1
}  // namespace candorix
