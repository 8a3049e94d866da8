// The real ovix in tmux showing prepared diffs: the Preview's title and rows, and the three
// caches answering when the selection comes back or only the layout changes.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/git_repo.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

// The "diff prepared" lines of the log, in order.
std::vector<std::string> prepared_lines(const TmuxSession& t) {
  std::vector<std::string> lines;
  const std::string log = t.file("ovix.log");
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    if (line.find("diff prepared") != std::string::npos) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

std::string hits(bool diff, bool syntax, bool presentation) {
  auto word = [](bool b) { return b ? std::string("true") : std::string("false"); };
  return "diff_cache_hit=" + word(diff) + " syntax_cache_hit=" + word(syntax) +
         " presentation_cache_hit=" + word(presentation);
}

TEST(DiffsInTmux, ThePreviewShowsTheDiffAndTheCachesAnswerAgain) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\ntwo\nthree\n", "init");
  repo.commit_file("b.txt", "bee\n", "second");
  repo.sh("printf 'one\\n2\\nthree\\n' > a.txt && echo more >> b.txt");
  TmuxOptions options;
  options.arguments = {repo.path().string()};
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Diff · worktree · patch · unified ")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("1 1 │ one")) << t.screen();
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 1; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[0], hits(false, false, false))) << prepared_lines(t)[0];

  // To b.txt and back: a.txt's diff comes from all three caches.
  t.send_keys({"j"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 2; })) << t.file("ovix.log");
  t.send_keys({"k"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 3; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[2], hits(true, true, true))) << prepared_lines(t)[2];

  // Only the layout changes: the rows are built again from the cached diff and syntax.
  t.send_keys({"i"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 4; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[3], hits(true, true, false))) << prepared_lines(t)[3];
  EXPECT_TRUE(t.wait_for_screen("intraline")) << t.screen();

  // A reload is a new context: nothing is reused.
  t.send_keys({"r"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 5; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[4], hits(false, false, false))) << prepared_lines(t)[4];

  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

}  // namespace
}  // namespace ovix::shell
