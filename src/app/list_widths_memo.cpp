/*
 * Remeasures only the lists that were replaced. Each list is first compared with the one the
 * previous memo kept, by identity and size instead of by content; then a new memo takes over the
 * unchanged widths and measures the others. The previous memo is never written to, so its other
 * holders are not disturbed.
 */
#include "app/list_widths_memo.hpp"

#include "app/context_rows.hpp"
#include "app/history_rows.hpp"

namespace ovix::app {

std::shared_ptr<const ListWidthsMemo> refresh_list_widths(
    const std::shared_ptr<const ListWidthsMemo>& previous,
    const std::shared_ptr<const model::history::HistoryRows>& entries, const SharedList<git::BranchRef>& branches,
    const SharedList<git::TagRef>& tags, const SharedList<git::remote::RemoteEntry>& remotes) {
  using M = ListWidthsMemo;
  // Without a previous memo each flag is false, which also keeps the reads of previous below from
  // touching null.
  const bool same_entries = previous && previous->measured(entries.get());
  const bool same_branches = previous && M::same<git::BranchRef>(previous->branches, branches);
  const bool same_tags = previous && M::same<git::TagRef>(previous->tags, tags);
  const bool same_remotes = previous && M::same<git::remote::RemoteEntry>(previous->remotes, remotes);
  if (same_entries && same_branches && same_tags && same_remotes) return previous;
  auto memo = std::make_shared<ListWidthsMemo>();
  memo->entries = SharedIdentity(entries);
  memo->entry_count = entries ? entries->size() : 0;
  memo->branches = branches;
  memo->tags = tags;
  memo->remotes = remotes;
  static const model::history::HistoryRows kNone;
  // If only the tags were replaced, the commit, branch and remote widths are copied and no other
  // list is walked.
  memo->commit_rows = same_entries ? previous->commit_rows : measure_commit_rows(entries ? *entries : kNone, 0);
  memo->branch_rows = same_branches ? previous->branch_rows : measure_branch_rows(branches, 0);
  memo->tag_rows = same_tags ? previous->tag_rows : measure_tag_rows(tags, 0);
  memo->remote_rows = same_remotes ? previous->remote_rows : measure_remote_rows(remotes, 0);
  return memo;
}

}  // namespace ovix::app
