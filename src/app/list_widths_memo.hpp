#pragma once

// The widest row of each long list the History and Context routes show: the loaded commits,
// the branches, the tags and the remotes. Measuring one walks the whole list (2,000 branches
// take over a millisecond), so the application measures a list when it is replaced and shares
// the widths, never changed, with every snapshot; a frame's layout then reads them.

#include <cstdint>
#include <memory>
#include <span>

#include "app/shared_identity.hpp"
#include "app/shared_list.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "model/history/history_model.hpp"

namespace ovix::app {

struct ListWidthsMemo {
  // The lists it measured: the commits by identity, the others held so that none of them
  // changes in place while it is kept.
  SharedIdentity<model::history::HistoryRows> entries;
  std::size_t entry_count = 0;  // a page is appended in place while nothing else holds the rows
  SharedList<git::BranchRef> branches;
  SharedList<git::TagRef> tags;
  SharedList<git::remote::RemoteEntry> remotes;

  std::uint16_t commit_rows = 0;  // measure_commit_rows of `entries`
  std::uint16_t branch_rows = 0;  // measure_branch_rows of `branches`
  std::uint16_t tag_rows = 0;     // measure_tag_rows of `tags`
  std::uint16_t remote_rows = 0;  // measure_remote_rows of `remotes`

  // Whether it measured exactly this list (the same elements by identity).
  bool measured(const model::history::HistoryRows* list) const {
    return entries.is(list) && entry_count == (list != nullptr ? list->size() : 0);
  }
  template <typename T>
  static bool same(const SharedList<T>& kept, std::span<const T> list) {
    return kept.data() == list.data() && kept.size() == list.size();
  }
};

// The widths of these lists: `previous` itself when it measured all of them, else a new memo
// keeping the width of every list that did not change.
std::shared_ptr<const ListWidthsMemo> refresh_list_widths(
    const std::shared_ptr<const ListWidthsMemo>& previous,
    const std::shared_ptr<const model::history::HistoryRows>& entries, const SharedList<git::BranchRef>& branches,
    const SharedList<git::TagRef>& tags, const SharedList<git::remote::RemoteEntry>& remotes);

}  // namespace ovix::app
