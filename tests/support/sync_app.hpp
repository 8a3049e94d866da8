#pragma once

// Application records ready to synchronise, on hand-made repository contexts and remote lists (no
// Git runs), and readers for the effects they give.

#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace ovix::test {

using Names = std::vector<std::string>;

// A ready record on /repo at generation 1 (HEAD on main at "a"*40 unless given), whose remote
// list was loaded for it with the given remotes and, when named, an upstream on refs/heads/main
// of that remote with the tracking ID "b"*40.
app::App sync_app(const Names& keys, std::optional<std::string> upstream = std::nullopt,
                  git::repository::HeadState head = {git::repository::HeadState::Branch{"main", std::string(40, 'a')}},
                  bool worktree = true);

// The record's repository context replaced by one at the next generation with `head`, the
// remote list kept and marked as loaded for it: the state after a refresh that moved HEAD.
void move_head(app::App& app, git::repository::HeadState head);

// The effects' names, without their arguments.
Names effect_kinds(const app::Effects& effects);

// The request of the first StartSync effect; none when there is none.
const git::remote::SyncRequest* started_sync(const app::Effects& effects);

}  // namespace ovix::test
