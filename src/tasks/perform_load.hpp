#pragma once

// The body of the repository-load jobs: one load effect performed on the calling thread, with
// the job's Git settings and failure conversions, giving the result actions the job would send.
// The job threads run it and send what it returns; the probe and the tests run it in place.

#include <functional>
#include <optional>
#include <vector>

#include "app/action.hpp"
#include "app/effect.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::tasks {

// Whether `perform_load` performs this effect: discovery, a history page, commit details or
// files, the refs with the stashes, the remotes, and the identity of paths about to be discarded.
bool performs_load(const app::Effect& effect);

// Takes a result that is ready before the load ends: a working tree's root, then what discovery
// found about it, while its status is still read. Called from more than one thread, never at once.
using EarlyResult = std::function<void(app::Action)>;

// The result actions of `effect` (two for the refs, branches and tags first; for discovery of a
// working tree, RepositoryLocated, RepositoryDiscovered then RepositoryLoaded); none when it is not
// an effect this performs. With `early`, an early result goes there as soon as it is known instead
// of into the returned list.
std::optional<std::vector<app::Action>> perform_load(const app::Effect& effect, const platform::CancelToken& cancel,
                                                     const EarlyResult& early = {});

// One half of the refs load: the branches and tags, or the stashes.
app::Action::RefsLoaded perform_refs_half(const app::Effect::LoadRefs& request, app::RefsHalf half,
                                          const platform::CancelToken& cancel);

}  // namespace ovix::tasks
