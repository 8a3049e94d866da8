#pragma once

// How object ids and HEAD are shown: ids cut to seven characters, and one HEAD label for every
// place that names HEAD (the Changes title, the status row, the Tiny title, the Bare body and
// the Context summary).

#include <string>
#include <string_view>

#include "git/repository/discovery.hpp"
#include "git/status/status_entry.hpp"

namespace ovix::app {

inline constexpr std::size_t kShortIdLength = 7;

// The first seven characters of `id`; the whole id when it is seven bytes or shorter or when
// byte seven does not start a character.
std::string_view short_id(std::string_view id);

// Whether `id` is long enough to be cut to seven characters at a character boundary.
bool has_short_id(std::string_view id);

// "1:{} 2:{} 3:{}" with each stage's short id, or "-" for a stage that is absent.
std::string stage_ids_text(const git::status::UnmergedStages& stages);

// The branch name (also of an unborn branch), or the short id of a detached HEAD.
std::string head_label(const git::repository::HeadState& head);

}  // namespace ovix::app
