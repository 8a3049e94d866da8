/*
 * Runs fetch refspecs backwards, from a local tracking ref to the branch it mirrors, and builds
 * the list of remote branches from that. The assembler tries each tracking ref against the
 * refspecs of each listed remote and accepts it only when exactly one distinct source comes out.
 * Results gather in a map keyed by remote and ref, which also sets the output order, while
 * contradictory keys are noted apart and erased after the loops.
 */
#include "git/remote/fetch_refspec.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <utility>

namespace ovix::git::remote {

namespace {

constexpr std::string_view kHeadsPrefix = "refs/heads/";

}  // namespace

std::optional<std::string> match_fetch_refspec(std::string_view tracking_ref, std::string_view refspec) {
  if (refspec.starts_with('+')) refspec.remove_prefix(1);
  if (refspec.starts_with('^')) return std::nullopt;
  const std::size_t colon = refspec.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view source = refspec.substr(0, colon);
  const std::string_view destination = refspec.substr(colon + 1);
  const auto stars = std::ranges::count(source, '*');
  if (stars != std::ranges::count(destination, '*') || stars > 1 || !source.starts_with(kHeadsPrefix)) {
    return std::nullopt;
  }
  if (stars == 0) {
    if (tracking_ref != destination) return std::nullopt;
    return std::string(source);
  }
  const std::size_t star = destination.find('*');
  const std::string_view prefix = destination.substr(0, star);
  const std::string_view suffix = destination.substr(star + 1);
  // The length test keeps prefix and suffix from overlapping. With the destination "a/b*b/c", the
  // ref "a/b/c" starts and ends correctly but has 5 bytes against the 6 required, and the
  // subtraction below would wrap around.
  if (tracking_ref.size() < prefix.size() + suffix.size() || !tracking_ref.starts_with(prefix) ||
      !tracking_ref.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string_view middle =
      tracking_ref.substr(prefix.size(), tracking_ref.size() - prefix.size() - suffix.size());
  const std::size_t source_star = source.find('*');
  std::string out(source.substr(0, source_star));
  out += middle;
  out += source.substr(source_star + 1);
  return out;
}

std::vector<RemoteBranch> assemble_remote_branches(std::span<const std::string> remotes,
                                                   const TrackingRefs& tracking_refs,
                                                   const RefspecsByRemote& refspecs) {
  using Key = std::pair<std::string, std::string>;  // remote name, remote ref
  std::map<Key, RemoteBranch> branches;
  std::set<Key> conflicts;
  for (const std::string& remote : remotes) {
    const auto mappings = refspecs.find(remote);
    if (mappings == refspecs.end()) continue;
    for (const auto& [tracking_ref, oid] : tracking_refs) {
      std::vector<std::string> sources;
      for (const std::string& mapping : mappings->second) {
        auto source = match_fetch_refspec(tracking_ref, mapping);
        // Two refspecs that lead to the same source count once, so such an overlap does not make
        // the ref ambiguous.
        if (source && std::ranges::find(sources, *source) == sources.end()) sources.push_back(std::move(*source));
      }
      if (sources.size() != 1 || !sources.front().starts_with(kHeadsPrefix)) continue;
      RemoteBranch branch{remote, sources.front(), sources.front().substr(kHeadsPrefix.size()), oid};
      Key key{remote, std::move(sources.front())};
      auto [it, inserted] = branches.try_emplace(key, branch);
      if (inserted) continue;
      if (it->second.oid == branch.oid) {
        it->second = std::move(branch);
      } else {
        conflicts.insert(std::move(key));
      }
    }
  }
  // Erased only now because removing a key at its first conflict would let a later tracking ref
  // insert it again.
  for (const Key& key : conflicts) branches.erase(key);
  std::vector<RemoteBranch> out;
  out.reserve(branches.size());
  for (auto& [key, branch] : branches) out.push_back(std::move(branch));
  return out;
}

}  // namespace ovix::git::remote
