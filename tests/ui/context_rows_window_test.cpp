// The Context pane builds only the rows on screen: every window of the Stashes list equals that
// slice of the whole list, with and without the snapshot's tree memo.
#include <gtest/gtest.h>

#include "app/file_tree_memo.hpp"
#include "ui/context/context_rows.hpp"

namespace ovix::ui::context {
namespace {

git::stash::StashEntry stash(std::string id, std::vector<std::filesystem::path> paths) {
  git::stash::StashEntry s;
  s.key.id = s.key.revision = id;
  s.selector = "stash@{" + id + "}";
  s.subject = "On main: " + id;
  s.paths = std::move(paths);
  return s;
}

std::string text_of(const ContextListRow& row) {
  std::string out;
  for (const auto& span : row.line.spans) out += span.text;
  return out;
}

TEST(ContextRowsWindow, EveryWindowIsASliceOfTheWholeList) {
  app::AppSnapshot snapshot;
  snapshot.view.context_pane.tab = app::ContextTab::Stashes;
  snapshot.stashes = {stash("0", {"a/b.txt", "a/c.txt", "d.txt"}), stash("1", {"x.txt"}),
                      stash("2", {"m/n/o.txt", "p.txt"})};
  snapshot.view.context_pane.expanded_stashes = {snapshot.stashes[0].key, snapshot.stashes[2].key};
  snapshot.view.context_pane.selected_stash = snapshot.stashes[1].key;
  const theme::Theme theme;
  {
    const auto all = tab_rows(snapshot, theme, {});
    const StashTrees trees = stash_trees(snapshot);
    // A snapshot carrying the application's memo is drawn from its very trees.
    app::AppSnapshot shared = snapshot;
    shared.expanded_trees =
        app::refresh_expanded_trees(nullptr, nullptr, snapshot.stashes, snapshot.view.context_pane.expanded_stashes);
    const StashTrees from_memo = stash_trees(shared);
    EXPECT_EQ(from_memo[0], shared.expanded_trees->stashes[0].tree);
    EXPECT_EQ(from_memo[1], nullptr);
    EXPECT_EQ(from_memo[2], shared.expanded_trees->stashes[1].tree);
    ASSERT_EQ(all.size(), tab_row_count(snapshot, trees));
    ASSERT_GE(all.size(), 3u + 5u);  // three stash rows and the file rows of two of them
    for (std::size_t first = 0; first <= all.size() + 1; ++first) {
      for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{100}}) {
        const auto window = tab_rows(snapshot, theme, {}, first, count, first % 2 == 0 ? &trees : nullptr);
        const std::size_t begin = std::min(first, all.size());
        const std::size_t expected = std::min(count, all.size() - begin);
        ASSERT_EQ(window.size(), expected) << first << "+" << count;
        for (std::size_t i = 0; i < window.size(); ++i) {
          EXPECT_EQ(window[i].key, all[begin + i].key) << first << "+" << i;
          EXPECT_EQ(text_of(window[i]), text_of(all[begin + i])) << first << "+" << i;
          EXPECT_EQ(window[i].toggle, all[begin + i].toggle);
        }
      }
    }
  }
}

}  // namespace
}  // namespace ovix::ui::context
