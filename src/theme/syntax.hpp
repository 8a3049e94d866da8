#pragma once

// Colours of syntax-highlighting captures (`keyword`, `string.special`, ...).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "theme/theme.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

enum class SyntaxClass : uint8_t {
  String,
  Type,
  Comment,
  Keyword,
  Operator,
  Function,
  Method,
  Constructor,
  Constant,
  Number,
  Boolean,
  Property,
  Punctuation,
  Delimiter,
  MarkupHeading,
  MarkupLink,
  Tag,
  Default,  // every other capture name
};
inline constexpr std::size_t kSyntaxClassCount = 18;
static_assert(static_cast<std::size_t>(SyntaxClass::Default) + 1 == kSyntaxClassCount);

// The class whose prefix the capture name begins with, compared as plain bytes: `string.special`
// and `stringy` are both `String`, `String` is `Default`.
SyntaxClass syntax_class(std::string_view capture);

// A style that sets only the capture's foreground (nothing at NoColor). At the `terminal` theme
// without a palette an unclassed capture is the terminal's default colour, not absent, so it
// overrides a coloured row.
tui::Style syntax_capture_style(const Theme& theme, std::string_view capture);

}  // namespace ovix::theme
