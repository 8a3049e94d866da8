// The real ovix in tmux drawing the commit graph of a repository whose stash was made on a commit
// that was merged later: the merged line stays in the merge's column.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/git_repo.hpp"
#include "support/tmux_session.hpp"
#include "tui/text.hpp"

namespace ovix::shell {
namespace {

using test::TmuxSession;

// The screen column of the commit node on the row that shows `text` right after the graph (the
// stash's index commit names "main A" inside its subject), if one does.
std::optional<std::size_t> node_column(const std::string& screen, const std::string& text) {
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string row = screen.substr(start, end - start);
    if (row.find(text) == std::string::npos || row.find(": " + text) != std::string::npos) continue;
    const std::size_t node = row.find("\u25cf");
    if (node == std::string::npos) return std::nullopt;
    return tui::display_width(row.substr(0, node));
  }
  return std::nullopt;
}

TEST(HistoryGraphInTmux, AMergedCommitWithAStashStaysUnderTheMerge) {
  test::GitRepo repo("-b main");
  // Dated one second apart, so that Git lists the merge, the stash, its index commit, "main A"
  // and then "side commit".
  repo.sh(
      "at() { export GIT_AUTHOR_DATE=\"2024-01-01T00:00:0$1\" GIT_COMMITTER_DATE=\"2024-01-01T00:00:0$1\"; }\n"
      "at 1; echo 0 > f && git add f && git commit -qm base\n"
      "at 2; git checkout -qb side && echo s > s && git add s && git commit -qm 'side commit'\n"
      "at 3; git checkout -q main && echo a > a && git add a && git commit -qm 'main A'\n"
      "at 4; echo dirty >> f && git stash push -q -m 'stash on A'\n"
      "at 5; git merge -q --no-ff side -m 'Merge side'\n");
  const std::string merge = repo.git("rev-parse --short=7 main").substr(0, 7);
  const std::string main_a = repo.git("rev-parse --short=7 main^1").substr(0, 7);
  const std::string side = repo.git("rev-parse --short=7 main^2").substr(0, 7);
  ASSERT_EQ(repo.git("log --all --topo-order --date-order --format=%s"),
            "Merge side\nOn main: stash on A\nindex on main: " + main_a + " main A\nmain A\nside commit\nbase\n");

  TmuxSession t(test::options_at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen(" Changes \u00b7 main ")) << t.screen() << t.file("err");
  t.send_keys({"2"});
  ASSERT_TRUE(t.wait_for_screen(" base")) << t.screen();
  const std::string screen = t.screen();
  const auto merge_node = node_column(screen, merge + " Merge side");
  ASSERT_TRUE(merge_node) << screen;
  EXPECT_EQ(node_column(screen, main_a + " main A"), merge_node) << screen;
  const auto side_node = node_column(screen, side + " side commit");
  ASSERT_TRUE(side_node) << screen;
  EXPECT_GT(*side_node, *merge_node) << screen;
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

}  // namespace
}  // namespace ovix::shell
