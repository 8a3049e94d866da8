#pragma once

// Branch changes that are exact: create a branch at the planned commit, attach HEAD only to a
// branch still at the commit the user saw, and delete a branch only while it and HEAD are where
// they were, merged, and checked out nowhere. The final change of a switch or a delete is one
// reference transaction (`update-ref --stdin`), so it happens completely or not at all.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "git/refs.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::mutation {

using Checked = std::optional<MutationOutcome>;

// The first release whose reference transactions can update HEAD as a symbolic ref.
struct GitVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  friend bool operator==(const GitVersion&, const GitVersion&) = default;
};
inline constexpr GitVersion kSymrefTransactionVersion{2, 46};

// The major and minor numbers of `version`'s standard output: valid UTF-8 that, trimmed, starts
// with "git version "; of the first word after it, the first two dot-separated components, each
// an unsigned 32-bit decimal number with an optional "+". Nothing when any of that fails.
std::optional<GitVersion> parse_git_version(std::string_view stdout_bytes);

// The first seven characters of an object id (all of a shorter text).
std::string_view short_oid(std::string_view oid);

// The transaction scripts, exactly: one space between fields, a line feed after every line.
// Attach: the branch is rewritten to the id it must still have, and HEAD becomes a symbolic ref
// to it only while HEAD holds that id. Delete: HEAD must still be the planned commit.
std::string attach_script(const BranchRef& branch);
std::string delete_script(const BranchRef& branch, std::string_view head_oid);

// The reflog message of the attach, in the words Git's own switch writes from a detached HEAD
// (the switch detaches at the branch's commit first), so `git reflog` names the branch and
// `@{-1}` keeps working.
std::string attach_reflog_message(const BranchRef& branch);

// Create, switch or delete as the payload's variant says (the request's kind is not consulted).
Checked run_branch_mutation(const MutationRequest& request, const BranchPayload& payload, const GitSettings& settings,
                            const platform::CancelToken& cancel, const MutationProgress& progress);

}  // namespace ovix::git::mutation
