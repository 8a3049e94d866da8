#pragma once

// What the application says about a refused request, and when two synchronisation requests aim
// at the same remote and branch.

#include <filesystem>
#include <string>

#include "git/mutation/mutation_request_error.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_request_error.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {

// The refusal's display text, for the status line.
std::string display_to_string(const git::remote::SyncRequestError& error);
std::string mutation_error_text(const git::mutation::MutationRequestError& error);

// Where a mutation of the context runs Git: its worktree root, else its repository path.
std::filesystem::path mutation_repository_path(const model::RepositoryContext& context);

// Same kind, remote, branch and references; what was planned around them (HEAD, ids,
// generation, paths) is not compared.
bool sync_target_eq(const git::remote::SyncRequest& a, const git::remote::SyncRequest& b);

}  // namespace ovix::app
