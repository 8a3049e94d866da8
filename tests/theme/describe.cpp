/*
 * Renders colours, modifiers and styles as short strings through overloads that build on each
 * other: a style formats both colours and both modifier sets with the others, and a true colour
 * goes on to the Rgb overload.
 */
#include "theme/describe.hpp"

#include <fmt/format.h>

namespace ovix::theme::test {

std::string describe(tui::Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

std::string describe(const tui::Color& c) {
  switch (c.kind) {
    case tui::Color::Kind::Default: return "default";
    case tui::Color::Kind::Basic: return fmt::format("ansi{}", c.index);
    case tui::Color::Kind::Indexed: return fmt::format("idx{}", c.index);
    case tui::Color::Kind::Rgb: return describe(c.rgb);
  }
  return "?";
}

std::string describe(tui::Modifier m) {
  static constexpr std::pair<tui::Modifier, const char*> kNames[] = {
      {tui::Modifier::Bold, "bold"},           {tui::Modifier::Dim, "dim"},
      {tui::Modifier::Italic, "italic"},       {tui::Modifier::Underlined, "underlined"},
      {tui::Modifier::Reversed, "reversed"},
  };
  std::string out;
  // Table order, not the order of the bits, fixes the output, so a set of Reversed and Bold reads
  // bold|reversed.
  for (const auto& [bit, name] : kNames) {
    if (tui::has(m, bit)) out += out.empty() ? name : fmt::format("|{}", name);
  }
  return out;
}

std::string describe(const tui::Style& s) {
  std::string out = fmt::format("fg={} bg={} +{}", s.fg ? describe(*s.fg) : "-", s.bg ? describe(*s.bg) : "-",
                                describe(s.add_modifier));
  // Without removed modifiers the text ends after the + part, which is a bare + when none are
  // added.
  if (s.sub_modifier != tui::Modifier::None) out += " -" + describe(s.sub_modifier);
  return out;
}

}  // namespace ovix::theme::test
