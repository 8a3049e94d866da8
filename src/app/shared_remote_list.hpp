#pragma once

// The remote listing as the application keeps it: the listing's fields, with the two lists held
// as SharedList so that snapshots share them. Made from a listing, which it takes whole.

#include <optional>
#include <string>
#include <utility>

#include "app/shared_list.hpp"
#include "git/remote/configured_upstream.hpp"
#include "git/remote/remote_list.hpp"

namespace ovix::app {

struct SharedRemoteList {
  SharedList<git::remote::RemoteEntry> remotes;    // by name, byte order
  SharedList<git::remote::RemoteBranch> branches;  // by remote name, then remote_ref
  std::optional<std::string> current_branch;       // the branch HEAD named when listed
  std::optional<git::remote::ConfiguredUpstream> upstream;

  SharedRemoteList() = default;
  SharedRemoteList(git::remote::RemoteList list)  // NOLINT(google-explicit-constructor): taken whole
      : remotes(std::move(list.remotes)),
        branches(std::move(list.branches)),
        current_branch(std::move(list.current_branch)),
        upstream(std::move(list.upstream)) {}

  friend bool operator==(const SharedRemoteList&, const SharedRemoteList&) = default;
};

}  // namespace ovix::app
