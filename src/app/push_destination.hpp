#pragma once

// Where a push may go, and the filtered chooser that offers the candidates.

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shared_remote_list.hpp"

namespace ovix::app {

struct PushDestination {
  std::string remote;
  std::string destination_ref;  // a full ref on that remote

  friend bool operator==(const PushDestination&, const PushDestination&) = default;
};

// The order of the chooser: the upstream pair first, then the branches named like the local one on
// every remote, then the rest; each group by remote, then by ref. False sorts before true and the
// texts compare bytewise.
struct PushDestinationSortKey {
  bool not_upstream = true;
  bool not_local = true;
  std::string remote;
  std::string destination_ref;

  friend auto operator<=>(const PushDestinationSortKey&, const PushDestinationSortKey&) = default;
};

PushDestinationSortKey push_destination_sort_key(const std::optional<PushDestination>& upstream,
                                                 std::string_view local_ref, const PushDestination& destination);
bool push_destination_less(const std::optional<PushDestination>& upstream, std::string_view local_ref,
                           const PushDestination& a, const PushDestination& b);

// Every place the branch `local_ref` may be pushed to, once each, in the chooser's order: the
// known remote branches, the branch of the same name on every remote, and the upstream.
std::vector<PushDestination> push_destination_candidates(const SharedRemoteList& remotes, std::string_view local_ref);

// The remote object ID a push to `destination_ref` on `remote` (an entry of `remotes`) expects to
// replace, first match wins: the remote branch listed there, the upstream's tracking ID when the
// upstream is that pair, this remote's tip of the current branch when the destination is
// `local_ref`; else none.
std::optional<std::string> expected_remote_oid(const SharedRemoteList& remotes, const git::remote::RemoteEntry& remote,
                                               std::string_view destination_ref,
                                               std::optional<std::string_view> local_ref);

struct PushDestinationPicker {
  std::vector<PushDestination> all;      // every candidate, upstream first
  std::vector<PushDestination> visible;  // those matching the filter, in the same order
  std::string filter;
  std::size_t selected = 0;  // index into visible
  bool filter_editing = false;

  // Rebuilds `visible` from `filter` (a pair matches by its remote name or its branch; an empty
  // filter keeps every pair) and selects the pair selected before, else the first.
  void refilter();

  friend bool operator==(const PushDestinationPicker&, const PushDestinationPicker&) = default;
};

}  // namespace ovix::app
