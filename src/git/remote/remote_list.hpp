#pragma once

// The remotes of a repository as one listing found them: each remote with its (redacted) URLs,
// the remote branches reached through remote-tracking refs, and the branch the listing was made
// for with its upstream. Kept whole by the application and replaced whole by the next listing.

#include <optional>
#include <string>
#include <vector>

#include "git/remote/configured_upstream.hpp"

namespace ovix::git::remote {

struct RemoteEntry {
  std::string key;   // the remote name as the entry's identity (selection, choosers)
  std::string name;  // the same name, shown and given to Git
  std::vector<std::string> fetch_urls;  // redacted, in configuration order
  std::vector<std::string> push_urls;   // redacted; a copy of fetch_urls when none is configured
  std::optional<std::string> current_branch_oid;  // this remote's tip of the current branch

  friend bool operator==(const RemoteEntry&, const RemoteEntry&) = default;
};

struct RemoteBranch {
  std::string remote;
  std::string remote_ref;  // the full ref on the remote, always beginning "refs/heads/"
  std::string name;        // remote_ref without "refs/heads/"
  std::string oid;         // what the local remote-tracking ref points at

  friend bool operator==(const RemoteBranch&, const RemoteBranch&) = default;
};

struct RemoteList {
  std::vector<RemoteEntry> remotes;    // by name, byte order
  std::vector<RemoteBranch> branches;  // by remote name, then remote_ref
  // The branch HEAD named when the list was made (none when detached), so that a reader can tell
  // whether the list still matches HEAD.
  std::optional<std::string> current_branch;
  std::optional<ConfiguredUpstream> upstream;

  friend bool operator==(const RemoteList&, const RemoteList&) = default;
};

}  // namespace ovix::git::remote
