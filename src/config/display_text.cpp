/*
 * Turns values and paths into message text; replaced bytes are lost, so don't open files by a
 * displayed path.
 */
#include "config/display_text.hpp"

#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::config {

using platform::lossy_utf8;

std::string quoted_value(std::string_view text) { return platform::quoted_text(text); }

std::string display_path(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace ovix::config
