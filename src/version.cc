// The library's own version, which a program may run with in place of the
// one its headers name.
#include "candorix/version.h"
#include "candorix/luminaire_data.h"

namespace candorix {
inline namespace v1 {

std::string_view Version() noexcept { return CANDORIX_VERSION_STRING; }

}  // namespace v1
}  // namespace candorix
