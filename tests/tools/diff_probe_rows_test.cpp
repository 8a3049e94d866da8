// The diff probe's presentation commands over real repositories: the rows of a prepared diff and
// their drawing, as a developer checks them.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/git_repo.hpp"
#include "support/process.hpp"

namespace ovix::test {
namespace {

// The program path goes in front, so the first argument a test passes is the probe's command.
Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), tool("ovix-diff-probe").string());
  return capture(args);
}

// Splits without the newlines; a final newline does not add an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The file differs from its commit in the second line only, so its diff has one hunk with one
// removed and one added line.
class DiffProbeRows : public ::testing::Test {
 protected:
  DiffProbeRows() {
    repo.commit_file("a.txt", "one\ntwo\nthree\n", "base");
    repo.sh("printf 'one\\n2\\nthree\\n' > a.txt");
  }
  std::string root() const { return repo.path().string(); }
  GitRepo repo;
};

// A removed row has only an old line number and an added row only a new one, with "-" for the
// missing side. The last line gives the highest line number, 3 here.
TEST_F(DiffProbeRows, RowsOfAModifiedFile) {
  const auto run = probe({"rows", root(), "--", "a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "FileHeader - - - |a.txt \u00b7 modified|\nHunkHeader - - H |Change 1 of 1|\nContext 1 1 H |one|\n"
            "Removed 2 - H |two|\nAdded - 2 H |2|\nContext 3 3 H |three|\nlargest=3\n");
  const auto detail = probe({"rows", "--detail", "--intraline", root(), "--", "a.txt"});
  // Index 3 is the removed row, after the file header, the hunk header and one context row. "two"
  // and "2" share nothing, so the whole text, 0-3, is marked as changed.
  EXPECT_EQ(lines_of(detail.out).at(3), "Removed 2 - H |two| role=DiffRemoved spans=- ranges=0-3");
  EXPECT_EQ(probe({"rows", "--bogus", root()}).exit_code, 2);
}

// The gutter takes 6 columns and the header text "a.txt · modified" 16, hence content_width=22
// whether or not lines wrap. At width 10 only 4 columns are left for text, so the header alone
// needs 16 / 4 = 4 rows and fills the whole height.
TEST_F(DiffProbeRows, RenderUnwrappedAndWrapped) {
  auto run = probe({"render", "--width", "20", "--height", "6", root(), "--", "a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "|      a.txt \u00b7 modifi|\n|      Change 1 of 1 |\n|1 1 \u2502 one           |\n"
            "|2   \u2502 two           |\n|  2 \u2502 2             |\n|3 3 \u2502 three         |\ncontent_width=22\n");
  run = probe({"render", "--width", "10", "--height", "4", "--wrap", root(), "--", "a.txt"});
  EXPECT_EQ(run.out, "|      a.tx|\n|      t \u00b7 |\n|      modi|\n|      fied|\ncontent_width=22\n");
}

// A tab is drawn as spaces, and the horizontal offset moves the text but leaves the gutter in
// place. The escape byte is replaced by U+FFFD and the rest of its sequence stays as plain text,
// so the output holds no raw escape.
TEST_F(DiffProbeRows, TabsAndControlBytesOfUntrackedFiles) {
  repo.sh("printf '\\tx\\n' > t.txt && printf 'a\\033[31mred\\n' > esc.txt");
  auto run = probe({"render", "--width", "20", "--height", "3", root(), "--", "t.txt"});
  EXPECT_EQ(lines_of(run.out).at(2), "|  1 \u2502     x         |") << run.err;
  run = probe({"render", "--width", "20", "--height", "3", "--hoff", "3", root(), "--", "t.txt"});
  EXPECT_EQ(lines_of(run.out).at(2), "|  1 \u2502 x             |");
  run = probe({"render", "--width", "20", "--height", "3", root(), "--", "esc.txt"});
  EXPECT_NE(run.out.find("a\uFFFD[31mred"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST_F(DiffProbeRows, SyntaxColoursFollowTheTheme) {
  repo.sh("printf 'fn main() {}\\n' > m.rs && git add m.rs");
  const auto style_of = [&](const std::string& theme, const std::string& name) {
    const auto run = probe({"styles", "--theme", theme, name});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
  };
  // Gives the value after "key=" up to the next space, or "?" when the key is absent.
  const auto field = [](const std::string& text, const std::string& key) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(key + "=(\\S+)")) ? m[1].str() : std::string("?");
  };
  // The run that starts at the first text column (after the 6-column gutter) of the added line.
  const auto fn_run = [&](const std::string& theme) {
    const auto run = probe({"render", "--width", "30", "--height", "3", "--styles", "--theme", theme, root(),
                            "--cached", "--", "m.rs"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const auto lines = lines_of(run.out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with("|  1 \u2502 fn")) {
        for (std::size_t k = i + 1; k < lines.size() && lines[k].starts_with("  "); ++k) {
          if (lines[k].starts_with("  6-")) return lines[k];
        }
      }
    }
    ADD_FAILURE() << run.out;
    return std::string();
  };
  const std::string forest = "everforest-dark-hard";
  const auto forest_run = fn_run(forest);
  EXPECT_EQ(field(forest_run, "fg"), field(style_of(forest, "capture:keyword"), "fg"));
  EXPECT_EQ(field(forest_run, "bg"), field(style_of(forest, "DiffAdded"), "bg"));
  // The two colours must differ, or the keyword check above would also pass with no syntax
  // colouring at all.
  EXPECT_NE(field(style_of(forest, "capture:keyword"), "fg"), field(style_of(forest, "DiffAdded"), "fg"));
  const auto terminal_run = fn_run("terminal");
  const auto added = field(style_of("terminal", "DiffAdded"), "fg");
  // The terminal theme leaves the keyword in the added line's own colour. An unset colour is
  // "none" in the styles listing but "default" in the drawing.
  EXPECT_EQ(field(terminal_run, "fg"), added == "none" ? "default" : added);
}

// The edit is undone before the rename, so the content is identical and the similarity is 100%.
// With no hunks there are no line numbers, so largest is 0; after the commit there is no
// difference left to show.
TEST_F(DiffProbeRows, MetadataOnlyDiffs) {
  repo.sh("git checkout -q a.txt && git mv a.txt b.txt");
  EXPECT_EQ(probe({"rows", root(), "--cached"}).out,
            "FileHeader - - - |a.txt \u2192 b.txt \u00b7 renamed|\nMessage - - - |Similarity 100%|\n"
            "Message - - - |No textual hunks|\nlargest=0\n");
  repo.sh("git commit -qm mv");
  EXPECT_EQ(probe({"rows", root()}).out, "Message - - - |No differences for this target|\nlargest=0\n");
}

}  // namespace
}  // namespace ovix::test
