/*
 * Carries out one load effect on the calling thread and returns its answers as actions.
 * perform_load looks for the effect's kind, runs the matching service and turns the service's own
 * error type into a LoadFailure where needed. Reported failures thus travel inside the actions,
 * while an empty optional means that the effect is of another kind. Each action repeats the
 * worktree and request id of its request, so that a receiver can match them. Discovery is the one
 * load that may report finds before it ends.
 */
#include "tasks/perform_load.hpp"

#include <chrono>

#include "app/repository_memo.hpp"
#include "config/repository_config.hpp"
#include "git/history/changed_paths.hpp"
#include "git/history/commit_details.hpp"
#include "git/history/history_page.hpp"
#include "git/identity/index_identity.hpp"
#include "git/load_failure.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_listing.hpp"
#include "git/repository/repository_error.hpp"
#include "git/stash/stash_paths.hpp"
#include "model/repository_load.hpp"

namespace ovix::tasks {

namespace {

using app::Action;
using app::Effect;

// In bytes, 8 * kMiB is 8,388,608 and 2 * kMiB is 2,097,152; kStderrLimit is 65,536.
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kStderrLimit = 64 * 1024;

// History reads: 30 s and 8 MiB per command; the lists: 10 s and 2 MiB.
git::GitSettings history_settings() { return {"git", std::chrono::seconds(30), 8 * kMiB, kStderrLimit}; }
git::GitSettings list_settings() { return {"git", std::chrono::seconds(10), 2 * kMiB, kStderrLimit}; }

// A service's value, or its error through the job's conversion.
template <typename T, typename E, typename Convert>
std::expected<T, git::LoadFailure> outcome(std::expected<T, E> result, Convert convert) {
  // The result is held by value, so its content can be moved out. convert runs only on failure,
  // and each caller passes the one that knows its service's error type.
  if (result) return std::move(*result);
  return std::unexpected(convert(result.error()));
}

// Trust as the repository file knows it: the canonical working-tree root in the user's list,
// read afresh for every load so a trust just given counts at once.
model::TrustLookup trust_lookup(const std::optional<std::filesystem::path>& user_config) {
  // The lookup keeps a reference to the caller's path, so it must not be used after that path is
  // gone. perform_load passes a field of the effect, which outlives the load_context call.
  return [&user_config](const std::filesystem::path& worktree_root) {
    auto canonical = config::canonical_repository_path(worktree_root);
    // A root without a canonical form gets a default RepositoryTrust, and the trust list is not
    // read.
    if (!canonical) return model::RepositoryTrust{};
    // Braces evaluate from left to right, so is_trusted reads the canonical path before the second
    // field moves it away.
    return model::RepositoryTrust{config::is_trusted(config::read_trust_list(user_config), *canonical),
                                  std::move(*canonical)};
  };
}

// A path that could not be inspected or is unsafe is a path access failure, as in discovery.
git::LoadFailure path_failure(const git::identity::WorktreePathError& error) {
  // A failed Git process keeps the conversion used for processes; the other path errors become Io
  // failures with their display text.
  if (const auto* git_error = std::get_if<git::identity::WorktreePathError::Git>(&error.value)) {
    return git::process_failure(git_error->error);
  }
  return git::LoadFailure{error.display(), std::nullopt, git::LoadFailureKind::Io};
}

}  // namespace

// The refs and stashes jobs call this directly to load one half alone. The half is written into
// the action whether its list loaded or not.
Action::RefsLoaded perform_refs_half(const Effect::LoadRefs& request, app::RefsHalf half,
                                     const platform::CancelToken& cancel) {
  using Lists = Action::RefsLoaded::Lists;
  // The two services give different value types. Wrapping both in Lists gives the two arms of the
  // conditional below one common type, and an error passes through unchanged.
  auto to_lists = [](auto value) -> std::expected<Lists, git::LoadFailure> {
    if (value) return Lists{std::move(*value)};
    return std::unexpected(std::move(value.error()));
  };
  // Only the chosen arm is evaluated, so one call reads one half.
  auto lists =
      half == app::RefsHalf::BranchesAndTags
          ? to_lists(outcome(git::load_refs(request.repository, list_settings(), cancel), git::refs_failure))
          : to_lists(outcome(git::stash::load_stashes(request.repository, list_settings(), cancel), git::stash_failure));
  return Action::RefsLoaded{half, std::move(lists), request.worktree, request.context_generation, request.request_id};
}

// Has to name the same kinds as the branches of perform_load. A kind listed here without a branch
// there would yield an empty optional.
bool performs_load(const Effect& effect) {
  return effect.is<Effect::DiscoverRepository>() || effect.is<Effect::LoadHistoryPage>() ||
         effect.is<Effect::LoadCommitDetails>() || effect.is<Effect::LoadCommitFiles>() ||
         effect.is<Effect::LoadRefs>() || effect.is<Effect::LoadRemotes>() || effect.is<Effect::ReadPathIdentity>();
}

std::optional<std::vector<Action>> perform_load(const Effect& effect, const platform::CancelToken& cancel,
                                                const EarlyResult& early) {
  if (const auto* e = std::get_if<Effect::DiscoverRepository>(&effect.value)) {
    std::vector<Action> out;
    // The request id doubles as the generation number, so the early finds carry the same mark as
    // the load they belong to.
    const model::DiscoveryGeneration generation{e->request_id};
    // When both finds are reported, a caller with a callback gets a vector of one action,
    // RepositoryLoaded, and a caller without one gets three, with RepositoryLoaded at the end.
    auto send_early = [&](Action found) {
      if (early) {
        early(std::move(found));
      } else {
        out.push_back(std::move(found));
      }
    };
    auto located = [&](const std::filesystem::path& root) {
      send_early({Action::RepositoryLocated{e->worktree, root, generation, e->request_id}});
    };
    auto discovered = [&](const git::repository::RepositoryDiscovery& discovery) {
      send_early({Action::RepositoryDiscovered{e->worktree, *discovery.worktree_root, discovery.head, generation,
                                               e->request_id}});
    };
    // discovered stands before located in the argument list, although the root is reported first.
    // Both callbacks capture locals by reference, so they are valid only while this function runs.
    auto loaded = model::load_context(e->worktree, generation, model::discovery_settings(), cancel,
                                      trust_lookup(e->user_config), discovered, located, e->after_change.get(),
                                      e->change_restored_head);
    // The tree rows walk every path: laid out here, so the user-interface thread only takes them.
    std::shared_ptr<const app::RepositoryMemo> memo;
    // The memo stays null when the load failed or ended in a state other than Ready.
    if (loaded) {
      if (const auto* ready = std::get_if<model::RepositoryLoad::Ready>(&loaded->value)) {
        memo = app::build_load_memo(ready->context, e->collapsed);
      }
    }
    // outcome takes loaded by move, and ready points into loaded, so the memo has to be built
    // before this line. This action is pushed last because the discovery job takes the back of the
    // vector.
    out.push_back({Action::RepositoryLoaded{e->worktree, outcome(std::move(loaded), git::repository::context_failure),
                                            e->request_id, std::move(memo)}});
    return out;
  }
  if (const auto* e = std::get_if<Effect::LoadHistoryPage>(&effect.value)) {
    auto page = git::history::load_page(e->repository, e->offset, e->page_size, history_settings(), cancel);
    // e points into the effect, so the worktree is copied and the action stays usable after the
    // effect is gone.
    return std::vector<Action>{{Action::HistoryPageLoaded{e->worktree, outcome(std::move(page), git::history_failure),
                                                          e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadCommitDetails>(&effect.value)) {
    auto details = git::history::load_commit_details(e->repository, e->commit, history_settings(), cancel);
    return std::vector<Action>{{Action::CommitDetailsLoaded{e->worktree, e->commit,
                                                            outcome(std::move(details), git::history_failure),
                                                            e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadCommitFiles>(&effect.value)) {
    auto files = git::history::load_changed_paths(e->repository, e->commit, history_settings(), cancel);
    return std::vector<Action>{{Action::CommitFilesLoaded{e->worktree, e->commit,
                                                          outcome(std::move(files), git::history_failure),
                                                          e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadRefs>(&effect.value)) {
    // The halves run one after the other under the same cancel token. A failure of the first is
    // carried in its own action and does not keep the second from being read.
    std::vector<Action> out;
    out.push_back({perform_refs_half(*e, app::RefsHalf::BranchesAndTags, cancel)});
    out.push_back({perform_refs_half(*e, app::RefsHalf::Stashes, cancel)});
    return out;
  }
  if (const auto* e = std::get_if<Effect::LoadRemotes>(&effect.value)) {
    // The listing runs with the remotes job's own settings and gives its failure redacted.
    auto remotes = git::remote::load_remotes(e->repository, e->head, cancel);
    // remotes already has a LoadFailure as its error type, so it goes in without outcome.
    return std::vector<Action>{
        {Action::RemotesLoaded{e->worktree, std::move(remotes), e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::ReadPathIdentity>(&effect.value)) {
    // The settings the discard itself will read the identity with again.
    auto identity =
        git::identity::read_path_identity(e->repository, e->paths, git::mutation::mutation_settings(), cancel);
    return std::vector<Action>{
        {Action::PathIdentityRead{e->worktree, outcome(std::move(identity), path_failure), e->request_id}}};
  }
  // LoadConfig, for one, ends here; perform_config answers it.
  return std::nullopt;
}

}  // namespace ovix::tasks
