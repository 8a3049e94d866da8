/*
 * Lists the set modifier bits by testing them against a fixed table, whose order is the order of
 * the output.
 */
#include "probe_text/style_text.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace ovix::probe_text {

std::string modifier_text(tui::Modifier m) {
  static constexpr std::array<std::pair<tui::Modifier, std::string_view>, 5> kNames{{
      {tui::Modifier::Bold, "bold"},
      {tui::Modifier::Dim, "dim"},
      {tui::Modifier::Italic, "italic"},
      {tui::Modifier::Underlined, "underlined"},
      {tui::Modifier::Reversed, "reversed"},
  }};
  std::string out;
  // A bit missing from the table is skipped silently, so a new modifier needs a row there. Bold
  // with reversed gives "bold,reversed".
  for (const auto& [bit, name] : kNames) {
    if (!tui::has(m, bit)) continue;
    if (!out.empty()) out += ',';
    out += name;
  }
  return out.empty() ? "-" : out;
}

}  // namespace ovix::probe_text
