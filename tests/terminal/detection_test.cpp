/*
 * Works out the colour depth and the extra terminal features from environment variables and
 * compares them with tables of expected results. Each row supplies a small map in place of the
 * process environment, and environment() turns it into the lookup function that both detectors
 * take. One test reads the real environment instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "terminal/color_support.hpp"
#include "terminal/ulmar/detect.hpp"

namespace ovix::terminal {
namespace {

using Vars = std::map<std::string, std::string>;
using theme::ColorDepth;

Environment environment(const Vars& vars) {
  // The map is captured by value, so the lookup does not depend on the row it came from. A missing
  // name gives nullopt, which is not the same as a variable set to an empty string.
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// NO_COLOR wins by being present, even when empty or 0. Next COLORTERM counts if its whole value
// matches in either case: 24BIT beats TERM=dumb, but truecolor with a trailing space falls
// through. Then a TERM ending in -256color gives Ansi256, and what is left is Ansi16.
TEST(ColorSupport, FirstRuleThatAppliesWins) {
  struct Case {
    Vars vars;
    ColorDepth depth;
  } cases[] = {
      {{{"NO_COLOR", ""}, {"COLORTERM", "truecolor"}, {"TERM", "xterm-256color"}}, ColorDepth::NoColor},
      {{{"NO_COLOR", "0"}}, ColorDepth::NoColor},
      {{{"COLORTERM", "TrueColor"}}, ColorDepth::TrueColor},
      {{{"COLORTERM", "24BIT"}, {"TERM", "dumb"}}, ColorDepth::TrueColor},
      {{{"COLORTERM", "truecolour"}, {"TERM", "xterm"}}, ColorDepth::Ansi16},
      {{{"COLORTERM", "truecolor "}}, ColorDepth::Ansi16},
      {{{"COLORTERM", "\xff"}, {"TERM", "screen-256color"}}, ColorDepth::Ansi256},
      {{{"TERM", "XTERM-256COLOR"}}, ColorDepth::Ansi256},
      {{{"TERM", "tmux-256color"}}, ColorDepth::Ansi256},
      {{{"TERM", "xterm-256colour"}}, ColorDepth::Ansi16},
      {{{"TERM", "xterm-256color\xff"}}, ColorDepth::Ansi16},
      {{{"TERM", "xterm"}}, ColorDepth::Ansi16},
      {{}, ColorDepth::Ansi16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detect_color_support(environment(c.vars)), c.depth) << testing::PrintToString(c.vars);
  }
}

// setenv changes the whole process, so the variable is removed again before later tests run.
TEST(ColorSupport, ReadsTheProcessEnvironment) {
  ::setenv("NO_COLOR", "", 1);
  EXPECT_EQ(detect_color_support(), ColorDepth::NoColor);
  ::unsetenv("NO_COLOR");
}

// The ULMAR_ variables need exactly 1, so 01 and true turn nothing on, while TERM_PROGRAM is
// matched without regard to case and brings three features at once.
TEST(Capabilities, OnlyTheExactValueOneOffersAFeature) {
  struct Case {
    Vars vars;
    TerminalCapabilities caps;
  } cases[] = {
      {{}, {}},
      {{{"ULMAR_GRID_SHAPES", "1"}}, {.grid_shapes = true}},
      {{{"ULMAR_PANE_NAVIGATION", "1"}, {"ULMAR_PANE_RESIZE", "1"}}, {.pane_navigation = true, .pane_resize = true}},
      {{{"ULMAR_GRID_SHAPES", "01"}, {"ULMAR_PANE_NAVIGATION", "1 "}, {"ULMAR_PANE_RESIZE", "true"}}, {}},
      {{{"ULMAR_GRID_SHAPES", ""}, {"ULMAR_PANE_RESIZE", "\xff"}}, {}},
      {{{"TERM_PROGRAM", "ULMAR"}},
       {.working_directory = true, .clipboard = true, .progress = true}},
      {{{"TERM_PROGRAM", "ulmar"}, {"ULMAR_GRID_SHAPES", "1"}},
       {.grid_shapes = true, .working_directory = true, .clipboard = true, .progress = true}},
      {{{"TERM_PROGRAM", "ulmar "}}, {}},
      {{{"TERM_PROGRAM", "tmux"}, {"ULMAR_PANE_NAVIGATION", "1"}}, {.pane_navigation = true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ulmar::detect(environment(c.vars)), c.caps) << testing::PrintToString(c.vars);
  }
}

}  // namespace
}  // namespace ovix::terminal
