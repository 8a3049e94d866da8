/*
 * Checks how a message of several lines becomes one line, and how a message built from parts is
 * shortened to a width. Parts marked Path give way first, then those marked Middle, while unmarked
 * parts stay whole, so a result can be wider than asked. Widths are counted in display columns
 * after line breaks have been replaced.
 */
#include "tui/one_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tui/text.hpp"

namespace ovix::tui {
namespace {

TEST(OneLineTest, LineBreaksBecomeTheMarkAndTabsBlanks) {
  struct Case {
    std::string text;
    std::string line;
  };
  const std::string m(kLineBreakMark);
  // A run of breaks gives one mark, and breaks at either end give none. Blanks next to a break are
  // dropped, but a text without breaks keeps its outer blanks, and each tab becomes one blank.
  const std::vector<Case> cases{
      {"", ""},
      {"plain \t text", "plain   text"},
      {"  kept at the ends  ", "  kept at the ends  "},
      {"error: hook said no\n", "error: hook said no"},
      {"first\nsecond\r\nthird\rfourth", "first" + m + "second" + m + "third" + m + "fourth"},
      {"\n\nlead\n\n\ntrail\n\n", "lead" + m + "trail"},
      {"line 2, column 7:\n  theme = \n        ^\nexpected a value",
       "line 2, column 7:" + m + "theme =" + m + "^" + m + "expected a value"},
      {"hook output:\n\tindented\twith tabs\t\n", "hook output:" + m + "indented with tabs"},
      {"\n \t\n", ""},
  };
  for (const auto& c : cases) {
    const std::string line = one_line(c.text);
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(sanitize(line), line) << "nothing left for the replacement character: " << c.text;
  }
}

TEST(OneLineTest, FittingShortensThePathsFirstAndKeepsTheReason) {
  const std::vector<TextPart> parts{
      {"user config "}, {"/home/someone/.config/ovix/config.toml", Fit::Path}, {": expected a value"}};
  const std::string whole = "user config /home/someone/.config/ovix/config.toml: expected a value";
  struct Case {
    std::size_t width;
    std::string line;
  };
  // The unmarked parts take 12 + 18 = 30 columns and the path gets the rest. At width 40 that is
  // ten: four from its start, the mark, and five from its end, which gets the odd column.
  for (const auto& c : std::vector<Case>{
           {200, whole},
           {whole.size(), whole},
           {60, "user config /home/someone/\u2026vix/config.toml: expected a value"},
           {54, "user config /home/someo\u2026/config.toml: expected a value"},  // the path's floor
           {40, "user config /hom\u2026.toml: expected a value"},
           {32, "user config \u2026l: expected a value"},
           {10, "user config \u2026: expected a value"},  // the path keeps its mark; clipping does the rest
       }) {
    const std::string line = fit_line(parts, c.width);
    EXPECT_EQ(line, c.line) << c.width;
    // The 30 fixed columns and the mark need 31, so the row for width 10 cannot meet its width and
    // is left out here.
    if (c.width >= 32) {
      EXPECT_EQ(display_width(line), std::min(c.width, whole.size())) << c.width;
    }
  }
  EXPECT_EQ(join_parts(parts), whole);

  // Past the path's floor the message gives up its middle and keeps its end, where it says why.
  const std::vector<TextPart> toml{{"user config "},
                                   {"/c/config.toml", Fit::Path},
                                   {": "},
                                   {"could not parse TOML: line 2, column 17:\n  mouse-capture = 5\n"
                                    "                  ^\ninvalid type: integer `5`, expected a boolean",
                                    Fit::Middle}};
  // The prefix, the whole path and the colon take 28 columns, leaving 32 for the message: ten from
  // its start, the mark, and 21 from its end.
  EXPECT_EQ(fit_line(toml, 60), "user config /c/config.toml: could not \u2026`, expected a boolean");
  EXPECT_EQ(fit_line(toml, 200),
            "user config /c/config.toml: could not parse TOML: line 2, column 17: \u23CE "
            "mouse-capture = 5 \u23CE ^ \u23CE invalid type: integer `5`, expected a boolean");

  // Two paths: the first gives what it has before the second is cut; wide characters are not split.
  const std::vector<TextPart> two{
      {"aaaaaaaaaa", Fit::Path}, {" / "}, {"\u65e5\u672c\u65e5\u672c\u65e5\u672c", Fit::Path}};
  EXPECT_EQ(fit_line(two, 18), "a\u2026a / \u65e5\u672c\u65e5\u672c\u65e5\u672c");
  // The first path shrinks to its mark and the second gets 11 columns. An even split of the
  // remaining ten would cut a wide character, so two stay in front and three behind.
  EXPECT_EQ(fit_line(two, 15), "\u2026 / \u65e5\u672c\u2026\u672c\u65e5\u672c");
  // A message's line breaks are counted as the mark that replaces them.
  const std::vector<TextPart> broken{{"p/q/r/s", Fit::Path}, {": a\nb"}};
  // The mark with its blanks is three columns wide, so the message takes seven and the path gets
  // five of the twelve.
  EXPECT_EQ(fit_line(broken, 12), "p/\u2026/s: a \u23CE b");
}

}  // namespace
}  // namespace ovix::tui
