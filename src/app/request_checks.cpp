/*
 * Supplies the display text of refused requests, the path mutations run in, and a target
 * comparison for synchronisation requests.
 */
#include "app/request_checks.hpp"

namespace ovix::app {

std::string display_to_string(const git::remote::SyncRequestError& error) { return error.display(); }

std::string mutation_error_text(const git::mutation::MutationRequestError& error) { return error.display(); }

std::filesystem::path mutation_repository_path(const model::RepositoryContext& context) {
  // Without a worktree root, as the optional allows, repository_path is the answer, so callers
  // always get a path.
  return context.worktree_root().value_or(context.repository_path);
}

bool sync_target_eq(const git::remote::SyncRequest& a, const git::remote::SyncRequest& b) {
  return a.kind == b.kind && a.remote == b.remote && a.branch == b.branch && a.source_ref == b.source_ref &&
         a.remote_ref == b.remote_ref;
}

}  // namespace ovix::app
