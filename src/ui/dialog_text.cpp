#include "ui/dialog_text.hpp"

#include <fmt/format.h>

#include "platform/utf8.hpp"

namespace ovix::ui {

std::string escape_dialog_text(std::string_view text) {
  const std::string valid = platform::lossy_utf8(text);
  std::string out;
  std::size_t pos = 0;
  while (pos < valid.size()) {
    const char32_t c = platform::decode_utf8(valid, pos).value_or(U'\uFFFD');
    switch (c) {
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\\': out += "\\\\"; break;
      case U'\'': out += "\\'"; break;
      case U'"': out += "\\\""; break;
      default:
        if (c >= 0x20 && c <= 0x7E) {
          out += static_cast<char>(c);
        } else {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        }
    }
  }
  return out;
}

void dialog_path_lines(std::vector<tui::Line>& lines, const std::vector<std::filesystem::path>& paths) {
  for (const auto& path : paths) lines.push_back(tui::Line::raw("  " + escape_dialog_text(path.native())));
}

void dialog_text_lines(std::vector<tui::Line>& lines, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(tui::Line::raw("  " + escape_dialog_text(line)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace ovix::ui
