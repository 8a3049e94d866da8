#pragma once

// Exact diff acquisition: one patch command (or a no-index diff for one untracked file), the
// patch parsed, the whole contents fetched, and for worktree, index and stash targets proof that
// the repository did not change meanwhile. It never guesses: a patch that does not parse or a
// repository that moved fails the whole acquisition.
//
// A plain blocking function: the diff job runs it on its worker thread with the job's token.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "git/command/git_settings.hpp"
#include "git/diff/diff_error.hpp"
#include "git/diff/diff_request.hpp"
#include "git/diff/exact_diff.hpp"
#include "git/repository/held_back.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::diff {

// The settings of the diff job: "git", 4,194,304 bytes of standard output (the patch limit),
// 65,536 of standard error, 30 seconds.
GitSettings diff_job_settings();

// The arguments after "--no-optional-locks -C <root>" of the patch command for `request`.
std::vector<std::string> patch_command_args(const DiffRequest& request);

// `root` is the worktree root: every command runs there and every request path is relative to it.
// Every command runs with `held_back`'s overrides; a working-tree comparison that needs one of its
// filter drivers fails with FiltersHeldBack rather than showing content Git did not filter.
// `folder`, when not empty, is a folder every requested path lies below: Git's diff is given the
// folder instead of the paths (each literal path costs Git a match against every index entry),
// and the files of other paths are dropped; the diff is the one the paths would have given, and
// when Git's answer cannot promise that (a rename or copy paired with another path, a cut output
// that held other paths) the paths are given after all.
std::expected<ExactDiff, DiffError> acquire_exact_diff(const std::filesystem::path& root, const DiffRequest& request,
                                                       const GitSettings& settings, const platform::CancelToken& cancel,
                                                       const repository::HeldBack& held_back = {},
                                                       const std::filesystem::path& folder = {});

}  // namespace ovix::git::diff
