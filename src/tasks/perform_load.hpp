#pragma once

// The body of the repository-load jobs: one load effect performed on the calling thread, with
// the job's Git settings and failure conversions, giving the result actions the job would send.
// The job threads run it and send what it returns; the probe and the tests run it in place.

#include <optional>
#include <vector>

#include "app/action.hpp"
#include "app/effect.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::tasks {

// Whether `perform_load` performs this effect: discovery, a history page, commit details or
// files, the refs with the stashes, the remotes, and the identity of paths about to be discarded.
bool performs_load(const app::Effect& effect);

// The result actions of `effect` (two for the refs, branches and tags first); none when it is
// not an effect this performs.
std::optional<std::vector<app::Action>> perform_load(const app::Effect& effect, const platform::CancelToken& cancel);

// One half of the refs load: the branches and tags, or the stashes.
app::Action::RefsLoaded perform_refs_half(const app::Effect::LoadRefs& request, app::RefsHalf half,
                                          const platform::CancelToken& cancel);

}  // namespace ovix::tasks
