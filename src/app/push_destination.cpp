/*
 * Gathers the places a branch can be pushed to, orders them, finds the object ID a push expects to
 * replace, and filters the chooser. The ordering rests on one sort key, whose negated flags put
 * matches first.
 */
#include "app/push_destination.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "git/ref_name.hpp"
#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

PushDestinationSortKey push_destination_sort_key(const std::optional<PushDestination>& upstream,
                                                 std::string_view local_ref, const PushDestination& destination) {
  // With upstream origin refs/heads/main and local refs/heads/dev, the upstream's flags are
  // (false, true), dev on a remote gives (true, false) and other branches (true, true), so they
  // sort in that order.
  return {!(upstream && *upstream == destination), destination.destination_ref != local_ref, destination.remote,
          destination.destination_ref};
}

bool push_destination_less(const std::optional<PushDestination>& upstream, std::string_view local_ref,
                           const PushDestination& a, const PushDestination& b) {
  return push_destination_sort_key(upstream, local_ref, a) < push_destination_sort_key(upstream, local_ref, b);
}

std::vector<PushDestination> push_destination_candidates(const SharedRemoteList& remotes, std::string_view local_ref) {
  auto by_remote_then_ref = [](const PushDestination& a, const PushDestination& b) {
    return std::tie(a.remote, a.destination_ref) < std::tie(b.remote, b.destination_ref);
  };
  // The same pair can come from several sources below; the set keeps it once, and its own order is
  // replaced by the final sort.
  std::set<PushDestination, decltype(by_remote_then_ref)> found(by_remote_then_ref);
  for (const auto& branch : remotes.branches) found.insert({branch.remote, branch.remote_ref});
  for (const auto& entry : remotes.remotes) found.insert({entry.key, std::string(local_ref)});
  std::optional<PushDestination> upstream;
  if (remotes.upstream) {
    upstream = PushDestination{remotes.upstream->remote, remotes.upstream->merge_ref};
    // The upstream may be missing from the listed branches, so it is added on its own.
    found.insert(*upstream);
  }
  std::vector<PushDestination> sorted(found.begin(), found.end());
  std::ranges::sort(sorted, [&](const PushDestination& a, const PushDestination& b) {
    return push_destination_less(upstream, local_ref, a, b);
  });
  return sorted;
}

std::optional<std::string> expected_remote_oid(const SharedRemoteList& remotes, const git::remote::RemoteEntry& remote,
                                               std::string_view destination_ref,
                                               std::optional<std::string_view> local_ref) {
  for (const auto& branch : remotes.branches) {
    if (branch.remote == remote.key && branch.remote_ref == destination_ref) return branch.oid;
  }
  const auto& upstream = remotes.upstream;
  // An upstream without a tracking ID does not end the search; the current branch's tip is tried
  // next.
  if (upstream && upstream->remote == remote.key && upstream->merge_ref == destination_ref && upstream->tracking_oid)
    return upstream->tracking_oid;
  if (local_ref && *local_ref == destination_ref && remote.current_branch_oid) return remote.current_branch_oid;
  return std::nullopt;
}

void PushDestinationPicker::refilter() {
  std::optional<PushDestination> previous;
  // Copied before `visible` is cleared, because `selected` is only a position in the old list. The
  // bound check covers an empty list.
  if (selected < visible.size()) previous = visible[selected];
  const std::string needle = git::unicode_lowercase(platform::lossy_utf8(filter));
  // Names are matched as they are shown.
  auto holds = [&needle](std::string_view text) {
    return git::unicode_lowercase(git::shown_ref_name(text)).find(needle) != std::string::npos;
  };
  visible.clear();
  for (const auto& pair : all) {
    std::string_view branch = pair.destination_ref;
    // Drops the 11 characters of the prefix, so typing "heads" does not match every branch; other
    // refs are matched in full.
    if (branch.starts_with("refs/heads/")) branch.remove_prefix(11);
    if (needle.empty() || holds(pair.remote) || holds(branch)) visible.push_back(pair);
  }
  const auto found = previous ? std::ranges::find(visible, *previous) : visible.end();
  // With no match `selected` is 0 even when `visible` is empty, so check the size before indexing.
  selected = found == visible.end() ? 0 : static_cast<std::size_t>(found - visible.begin());
}

}  // namespace ovix::app
