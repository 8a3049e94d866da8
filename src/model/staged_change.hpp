#pragma once

// The model reads the staged changes under its own names; they are defined beside the status map.

#include "git/status/staged_change.hpp"

namespace ovix::model {

using git::status::staged_change_from_entry;
using git::status::staged_changes;
using git::status::StagedChange;
using git::status::StagedChanges;

}  // namespace ovix::model
