#pragma once

// Whether a working-tree comparison needs a filter driver that is held back: the attributes of
// the files' working-tree sides, read with `check-attr`, which runs no program.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "git/command/git_settings.hpp"
#include "git/diff/diff_error.hpp"
#include "git/repository/held_back.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::diff {

// From the output of `check-attr -z --stdin filter` (records "path NUL filter NUL value NUL"):
// the paths whose value names a held-back driver and those drivers, or nothing when none does.
// Output that does not parse counts as needing every held-back driver for every path asked.
std::optional<DiffError::FiltersHeldBack> held_back_filter_uses(std::string_view output,
                                                                std::span<const std::filesystem::path> asked,
                                                                const repository::HeldBack& held_back);

// Runs the check for `paths` in `root` when anything is held back (no command otherwise).
std::expected<std::optional<DiffError::FiltersHeldBack>, DiffError> check_held_back_filters(
    const std::filesystem::path& root, std::span<const std::filesystem::path> paths,
    const repository::HeldBack& held_back, const GitSettings& settings, const platform::CancelToken& cancel);

}  // namespace ovix::git::diff
