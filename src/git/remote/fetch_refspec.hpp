#pragma once

// Which branch of a remote a local remote-tracking ref stands for, read from the remote's fetch
// refspecs. Only plain heads mappings count; anything Git would need more rules for gives nothing,
// so no branch is ever guessed.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git/remote/remote_config_records.hpp"
#include "git/remote/remote_list.hpp"

namespace ovix::git::remote {

// The source ref `refspec` maps onto `tracking_ref`, or none. One leading "+" is ignored; negative
// ("^") refspecs, refspecs without ":", sources outside "refs/heads/" and patterns with more than
// one "*" or with "*" on one side only map nothing.
std::optional<std::string> match_fetch_refspec(std::string_view tracking_ref, std::string_view refspec);

// The remote branches of `remotes` (sorted), by remote name and then remote ref. A tracking ref
// that two refspecs of one remote map to different branches gives none; a branch that two tracking
// refs claim with different object ids is left out entirely.
std::vector<RemoteBranch> assemble_remote_branches(std::span<const std::string> remotes,
                                                   const TrackingRefs& tracking_refs, const RefspecsByRemote& refspecs);

}  // namespace ovix::git::remote
