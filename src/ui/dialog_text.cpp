#include "ui/dialog_text.hpp"

#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::ui {

// Lossy first: a dialog shows U+FFFD for a byte that is not UTF-8, as it always has.
std::string escape_dialog_text(std::string_view text) { return platform::escaped_text(platform::lossy_utf8(text)); }

void dialog_path_lines(std::vector<tui::Line>& lines, const std::vector<std::filesystem::path>& paths) {
  // A path keeps its bytes: two names that differ only in a byte that is not UTF-8 stay apart.
  for (const auto& path : paths) lines.push_back(tui::Line::raw("  " + platform::escaped_text(path.native())));
}

void dialog_text_lines(std::vector<tui::Line>& lines, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    std::size_t next = text.size();  // where the next line starts
    for (; end < text.size(); ++end) {
      const std::size_t separator = text[end] == '\n' ? 1 : platform::unicode_line_break_length(text, end);
      if (separator == 0) continue;
      next = end + separator;
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && text[end] == '\n' && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(tui::Line::raw("  " + escape_dialog_text(line)));
    start = next;
  }
}

}  // namespace ovix::ui
