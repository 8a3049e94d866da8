/*
 * Runs ordered tests on the environment and returns at the first that settles the depth, so their
 * order is their priority.
 */
#include "terminal/color_support.hpp"

#include <string>

#include "platform/utf8.hpp"

namespace ovix::terminal {

theme::ColorDepth detect_color_support() { return detect_color_support(process_environment()); }

theme::ColorDepth detect_color_support(const Environment& env) {
  // Presence alone decides, so an empty value also turns colour off.
  if (env("NO_COLOR")) return theme::ColorDepth::NoColor;
  // The whole value must match; anything else falls through to TERM.
  if (auto colorterm = env("COLORTERM");
      colorterm && platform::is_valid_utf8(*colorterm) &&
      (equals_ascii_case_insensitive(*colorterm, "truecolor") || equals_ascii_case_insensitive(*colorterm, "24bit")))
    return theme::ColorDepth::TrueColor;
  auto term = env("TERM");
  if (!term || !platform::is_valid_utf8(*term)) return theme::ColorDepth::Ansi16;
  std::string lower = *term;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.find("256color") != std::string::npos) return theme::ColorDepth::Ansi256;
  return theme::ColorDepth::Ansi16;
}

}  // namespace ovix::terminal
