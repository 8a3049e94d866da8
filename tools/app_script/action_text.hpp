#pragma once

// Actions and effects as one line of text, for the probes and the tests. `parse_action` reads back
// what `describe` writes for every user action and for PreviewPreferencesSaved; the other results
// are written as a one-line summary only.
//
// A stash is written by its selector (`stash@{0}`) when the given stash list holds its key, else
// whole as `key("revision", "id", "parents", "date", "subject", ordinal)`; reading a selector
// looks it up in the same list.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "app/action.hpp"
#include "app/effect.hpp"
#include "git/stash/stash_entry.hpp"

namespace ovix::app {

std::string describe(const Action& action, std::span<const git::stash::StashEntry> stashes = {});

// Pure: reads nothing but its arguments. The error says what was expected where.
std::expected<Action, std::string> parse_action(std::string_view line,
                                                std::span<const git::stash::StashEntry> stashes = {});

// One line in the notation of actions: `Name` or `Name(key=value, ...)` with the payload in field
// order; targets as worktree, index, commit:ID, range:A..B or stash:ID; empty lists and absent
// values left out.
std::string describe(const Effect& effect);

}  // namespace ovix::app
