#pragma once

// The command lists a frame draws, read from its snapshot: the footer's chips for the focused
// pane and the open palette's rows for the pane it was opened for.

#include "app/app_snapshot.hpp"
#include "app/palette_command.hpp"

namespace ovix::app {

// The continue, abort and skip the ready context's operation in progress allows; none otherwise.
const git::repository::OperationActions& allowed_operation_actions(const RepositoryContextState& repository);

CommandList footer_commands(const AppSnapshot& snapshot);
CommandList palette_commands(const AppSnapshot& snapshot);

}  // namespace ovix::app
