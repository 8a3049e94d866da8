/*
 * Checks how names of syntax captures become styles. syntax_class sorts a name into a class by its
 * prefix, and syntax_capture_style turns that class into a foreground for the given theme. One
 * table runs each class through six themes; the other tests cover the exact matching of prefixes,
 * the default class, whose colour is written without a readability guard, and NoColor, where the
 * style is empty.
 */
#include "theme/syntax.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>

#include "theme/describe.hpp"
#include "theme/palettes.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::theme {
namespace {

using C = SyntaxClass;
using test::describe;

// The themes of the colour columns below, in order.
std::array<Theme, 6> column_themes() {
  // The order must match the fg columns of the table below, which are looked up by the same index.
  // The last theme needs TrueColor, or its palette would be ignored.
  return {
      Theme{false, Palette{}, ColorDepth::TrueColor, ThemeId::EverforestDarkSoft},
      Theme{false, Palette{}, ColorDepth::TrueColor, ThemeId::EverforestLightHard},
      Theme{false, Palette{}, ColorDepth::TrueColor, ThemeId::CatppuccinMocha},
      Theme{false, Palette{}, ColorDepth::Ansi16, ThemeId::CatppuccinMocha},
      terminal_theme_from(ColorDepth::Ansi256, std::nullopt),
      terminal_theme_from(ColorDepth::TrueColor, test::palette_value(test::kLightFields)),
  };
}

// Similar colours can part at 16 colours. Number's #fab387 has the threshold 135 + 51 = 186, so
// green (179) is off and the result is ansi9; Type's #f9e2af has 175 + 33 = 208, which green (226)
// passes, giving ansi11. In the last column a pale bright colour gives way to its normal partner,
// as ANSI 10 does to ANSI 2 (#206020) for strings, or to black when neither reads.
TEST(SyntaxCaptureStyle, ClassesAndTheirColours) {
  struct Case {
    const char* capture;
    SyntaxClass cls;
    // everforest dark, everforest light, catppuccin, catppuccin at 16 colours, terminal without
    // palette, terminal with the light palette (its bright colours too pale to read)
    std::array<const char*, 6> fg;
  } cases[] = {
      {"string.special.key", C::String, {"#a7c080", "#8da101", "#a6e3a1", "ansi10", "idx10", "#206020"}},
      {"stringy", C::String, {"#a7c080", "#8da101", "#a6e3a1", "ansi10", "idx10", "#206020"}},
      {"type.builtin", C::Type, {"#dbbc7f", "#dfa000", "#f9e2af", "ansi11", "idx11", "#806000"}},
      {"comment", C::Comment, {"#859289", "#939f91", "#7f849c", "ansi7", "idx8", "#000000"}},
      {"keyword.control", C::Keyword, {"#e67e80", "#f85552", "#cba6f7", "ansi13", "idx13", "#802080"}},
      {"operator", C::Operator, {"#e69875", "#f57d26", "#89dceb", "ansi14", "idx14", "#206070"}},
      {"function.method", C::Function, {"#a7c080", "#8da101", "#89b4fa", "ansi12", "idx12", "#2040a0"}},
      {"method.call", C::Method, {"#a7c080", "#8da101", "#89b4fa", "ansi12", "idx12", "#2040a0"}},
      {"constructor", C::Constructor, {"#a7c080", "#8da101", "#f9e2af", "ansi11", "idx11", "#806000"}},
      {"constant.builtin", C::Constant, {"#83c092", "#35a77c", "#fab387", "ansi9", "idx3", "#806000"}},
      {"number.float", C::Number, {"#d699b6", "#df69ba", "#fab387", "ansi9", "idx3", "#806000"}},
      {"boolean", C::Boolean, {"#d699b6", "#df69ba", "#fab387", "ansi9", "idx3", "#806000"}},
      {"property", C::Property, {"#7fbbb3", "#3a94c5", "#f5e0dc", "ansi15", "idx6", "#206070"}},
      {"punctuation.bracket", C::Punctuation, {"#d3c6aa", "#5c6a72", "#9399b2", "ansi7", "idx8", "#000000"}},
      {"delimiter", C::Delimiter, {"#d3c6aa", "#5c6a72", "#9399b2", "ansi7", "idx8", "#000000"}},
      {"markup.heading.marker.1", C::MarkupHeading, {"#e69875", "#f57d26", "#cba6f7", "ansi13", "idx13", "#802080"}},
      {"markup.link.url", C::MarkupLink, {"#a7c080", "#8da101", "#a6e3a1", "ansi10", "idx10", "#206020"}},
      {"tag.attribute", C::Tag, {"#e69875", "#f57d26", "#f9e2af", "ansi11", "idx11", "#806000"}},
      // The default class: at the terminal theme without palette an explicit default colour, and
      // with a palette the foreground unguarded.
      {"variable.builtin", C::Default, {"#d3c6aa", "#5c6a72", "#cdd6f4", "ansi12", "default", "#303030"}},
  };
  const auto themes = column_themes();
  for (const auto& c : cases) {
    EXPECT_EQ(syntax_class(c.capture), c.cls) << c.capture;
    for (std::size_t i = 0; i < themes.size(); ++i) {
      // The fixed end of the text also checks that a capture sets no background and no attribute,
      // so a diff row keeps its fill under the code.
      EXPECT_EQ(describe(syntax_capture_style(themes[i], c.capture)), fmt::format("fg={} bg=- +", c.fg[i]))
          << c.capture << " in column " << i;
    }
  }
}

// Matching respects case, trims nothing and needs no dot or word end after the prefix: types
// counts as Type, but strin is too short and String differs in its first byte. A bare markup, or
// one followed by anything but heading or link, falls to the default class.
TEST(SyntaxCaptureStyle, PrefixesAreExactBytes) {
  struct Case {
    const char* capture;
    SyntaxClass cls;
  } cases[] = {
      {"", C::Default},          {"variable", C::Default},   {"attribute", C::Default},
      {"label", C::Default},     {"escape", C::Default},     {"String", C::Default},
      {"Keyword", C::Default},   {"strin", C::Default},      {"markup", C::Default},
      {"markup.list", C::Default}, {"markup.headings", C::MarkupHeading}, {"types", C::Type},
      {"tagged", C::Tag},        {"methods", C::Method},     {" string", C::Default},
      {"constants", C::Constant}, {"constructors", C::Constructor},
  };
  // The quotes make the empty name and the leading space visible in a failure.
  for (const auto& c : cases) EXPECT_EQ(syntax_class(c.capture), c.cls) << '"' << c.capture << '"';
}

TEST(SyntaxCaptureStyle, TerminalDefaultOverridesAColouredBase) {
  const Theme theme = terminal_theme_from(ColorDepth::TrueColor, std::nullopt);
  const tui::Style base{tui::Color::indexed(9), tui::Color::indexed(0), tui::Modifier::Bold, tui::Modifier::None};
  // The capture's explicit default colour replaces index 9. Had the style left its foreground
  // unset, patch would have kept the 9; the background and bold, which the capture does not set,
  // do stay.
  const tui::Style drawn = base.patch(syntax_capture_style(theme, "variable"));
  EXPECT_EQ(describe(drawn), "fg=default bg=idx0 +bold");
}

TEST(SyntaxCaptureStyle, PaletteDefaultIsTheForegroundEvenWhenUnreadable) {
  test::PaletteFields fields = test::kDarkFields;
  // Text and background are now the same grey, the extreme case for a readability guard. The
  // default class still returns it, while the string colour #80d080 reads on that grey and is
  // kept.
  fields[0] = fields[1] = 0x404040;
  const Theme theme = terminal_theme_from(ColorDepth::TrueColor, test::palette_value(fields));
  EXPECT_EQ(describe(syntax_capture_style(theme, "variable")), "fg=#404040 bg=- +");
  EXPECT_EQ(describe(syntax_capture_style(theme, "string")), "fg=#80d080 bg=- +");
}

TEST(SyntaxCaptureStyle, NoColorChangesNothing) {
  for (std::size_t id = 0; id < kThemeCount; ++id) {
    const Theme theme{false, Palette{}, ColorDepth::NoColor, static_cast<ThemeId>(id)};
    for (const char* capture : {"string", "keyword", "variable", ""}) {
      // An empty style changes nothing when patched onto another. That includes the terminal
      // theme, whose default class would otherwise write an explicit default colour.
      EXPECT_EQ(syntax_capture_style(theme, capture), tui::Style{}) << id << ' ' << capture;
    }
  }
}

}  // namespace
}  // namespace ovix::theme
