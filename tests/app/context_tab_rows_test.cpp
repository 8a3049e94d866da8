// The rows of a Context tab and the Context selection, as row identities.
#include "app/context_tab_rows.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ovix::app {
namespace {

using model::path_tree::RowKind;
using model::path_tree::TreeRow;

// The lists and the expanded set stay the same for each tab, so the tab alone decides which list
// becomes rows.
TEST(ContextRowsOfATab, IdentitiesInDisplayOrder) {
  using C = ContextSelection;
  std::vector<git::BranchRef> branches{{"refs/heads/a", "a", "1", {}, 0, 0, false}};
  std::vector<git::TagRef> tags{{"refs/tags/t", "t", "1", "1"}};
  std::vector<git::remote::RemoteEntry> remotes{{"origin", "origin", {}, {}, {}}};
  std::vector<git::stash::StashEntry> stashes(2);
  stashes[0].key.id = "s0";
  stashes[0].paths = {"d/x", "y"};
  stashes[1].key.id = "s1";
  stashes[1].paths = {"z"};
  // Only the first stash is expanded. The second keeps its one row, and its path "z" must not
  // appear.
  const StashKeySet first{stashes[0].key};
  EXPECT_EQ(context_tab_rows(ContextTab::Branches, branches, tags, remotes, stashes, first),
            (std::vector<C>{{C::Branch{"refs/heads/a"}}}));
  EXPECT_EQ(context_tab_rows(ContextTab::Tags, branches, tags, remotes, stashes, first),
            (std::vector<C>{{C::Tag{"refs/tags/t"}}}));
  EXPECT_EQ(context_tab_rows(ContextTab::Remotes, branches, tags, remotes, stashes, first),
            (std::vector<C>{{C::Remote{"origin"}}}));
  // The expanded stash comes first, then its tree: folder "d", "d/x" inside it, then "y". Folder
  // "d" gets a row although only "d/x" is listed. Each tree row carries its stash's key, so the
  // same path in two stashes gives two identities.
  EXPECT_EQ(context_tab_rows(ContextTab::Stashes, branches, tags, remotes, stashes, first),
            (std::vector<C>{{C::Stash{stashes[0].key}},
                            {C::StashFile{{RowKind::Folder, "d"}, stashes[0].key}},
                            {C::StashFile{{RowKind::File, "d/x"}, stashes[0].key}},
                            {C::StashFile{{RowKind::File, "y"}, stashes[0].key}},
                            {C::Stash{stashes[1].key}}}));

  // File rows compare by kind and path component by component, under the same stash only.
  EXPECT_EQ((C{C::StashFile{{RowKind::File, "d//x"}, stashes[0].key}}),
            (C{C::StashFile{{RowKind::File, "d/x"}, stashes[0].key}}));
  EXPECT_NE((C{C::StashFile{{RowKind::File, "d/x"}, stashes[1].key}}),
            (C{C::StashFile{{RowKind::File, "d/x"}, stashes[0].key}}));
  EXPECT_NE((C{C::StashFile{{RowKind::Folder, "d"}, stashes[0].key}}),
            (C{C::StashFile{{RowKind::File, "d"}, stashes[0].key}}));
  // The same ref name under another kind is a different row, so the kind takes part in equality.
  EXPECT_NE((C{C::Branch{"refs/heads/a"}}), (C{C::Tag{"refs/heads/a"}}));
  git::stash::StashKey reordered = stashes[0].key;
  // The id stays "s0" and only the ordinal changes, which is enough to make it another stash row.
  reordered.ordinal = 1;
  EXPECT_NE((C{C::Stash{reordered}}), (C{C::Stash{stashes[0].key}}));
}

TEST(ContextRowsOfATab, TheSelectionOnEachTab) {
  using C = ContextSelection;
  git::stash::StashKey key;
  key.id = "s";
  const TreeRow file{RowKind::File, "a/b"};
  // Every candidate is filled in, so a result from another tab's argument would show up here.
  EXPECT_EQ(context_selection(ContextTab::Branches, "refs/heads/x", "refs/tags/y", "o", key, file),
            (C{C::Branch{"refs/heads/x"}}));
  EXPECT_EQ(context_selection(ContextTab::Tags, "refs/heads/x", "refs/tags/y", "o", key, file),
            (C{C::Tag{"refs/tags/y"}}));
  EXPECT_EQ(context_selection(ContextTab::Remotes, {}, {}, "o", {}, {}), (C{C::Remote{"o"}}));
  EXPECT_EQ(context_selection(ContextTab::Stashes, {}, {}, {}, key, {}), (C{C::Stash{key}}));
  // The file row narrows the selection from the whole stash to one file in it.
  EXPECT_EQ(context_selection(ContextTab::Stashes, {}, {}, {}, key, file), (C{C::StashFile{file, key}}));
  // A file row needs its stash's key: without one nothing is selected, even though a branch is
  // set.
  EXPECT_EQ(context_selection(ContextTab::Stashes, "refs/heads/x", {}, {}, {}, file), std::nullopt);
  // With no tag selected the Tags tab has no selection. It doesn't fall back to the branch, remote
  // or stash.
  EXPECT_EQ(context_selection(ContextTab::Tags, "refs/heads/x", {}, "o", key, {}), std::nullopt);
}

}  // namespace
}  // namespace ovix::app
