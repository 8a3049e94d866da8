#pragma once

// The dialogs' own escaping of untrusted text: every control and every character outside
// printable ASCII is shown as a visible escape, stricter than the toolkit's replacement.
// The table of escaping policies, and which to use where, is in platform/quoted_text.hpp.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tui/span.hpp"

namespace ovix::ui {

// \t \r \n, a backslash before \ ' and ", \u{hex} for everything outside 0x20-0x7E.
std::string escape_dialog_text(std::string_view text);

// "  {path}" per path, escaped, each byte that is not UTF-8 as \xhh.
void dialog_path_lines(std::vector<tui::Line>& lines, const std::vector<std::filesystem::path>& paths);

// "  {line}" per line of `text` (split at LF, a CR before it dropped, and at U+2028 and U+2029;
// nothing after a final break), escaped.
void dialog_text_lines(std::vector<tui::Line>& lines, std::string_view text);

}  // namespace ovix::ui
