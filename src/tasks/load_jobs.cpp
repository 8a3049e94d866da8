/*
 * Turns each kind of repository load into a job body that answers on a channel, and into a start
 * that runs this body on a detached thread. A body hands its request to perform_load, or to
 * perform_refs_half for one half of the refs. It gives that work and a failure builder to answer,
 * which sends whichever result came out. The failure builders move the worktree out of the
 * request, so the loads before them work from a copy or only read it.
 */
#include "tasks/load_jobs.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fault_hook.hpp"
#include "tasks/job_thread.hpp"
#include "tasks/perform_load.hpp"

namespace ovix::tasks {

namespace {

using app::Action;
using app::Effect;

// Reads the exception being handled, so it may be called only inside a catch block. A
// std::runtime_error with the text "disk gone" becomes "background job failed: disk gone".
git::LoadFailure job_failure() {
  return git::LoadFailure{"background job failed: " + current_exception_text(), std::nullopt,
                          git::LoadFailureKind::Command};
}

// The one answer of a load that gives one action.
template <class Result, class Request>
Result perform_one(const Request& request, const platform::CancelToken& token) {
  // Effect{request} copies the request, which leaves the caller's worktree and ids intact for a
  // failure answer. The dereference below relies on Request being a kind that perform_load
  // handles; for another kind the optional is empty.
  auto actions = perform_load(Effect{request}, token);
  // The request kinds used here give a single action, so the front is the whole answer. LoadRefs
  // gives two and therefore does not come this way. Another action type would make std::get throw,
  // which answer turns into a failure.
  return std::get<Result>(std::move(actions->front().value));
}

// Runs `load` and sends its answer; when it throws, sends `failed(failure)` instead.
template <class Result, class Load, class Failed>
void answer(std::string_view kind, const Sender<Result>& sender, Load load, Failed failed) {
  // Empty until one of the two branches fills it, so Result needs no default constructor.
  std::optional<Result> result;
  try {
    // Inside the try, so that an exception from here is answered just like one from the load.
    platform::fault_in_job(kind);
    result.emplace(load());
  } catch (...) {
    // Has to stay in the handler, because job_failure rethrows the current exception to read its
    // text.
    result.emplace(failed(job_failure()));
  }
  // Sent after the try, so that a throwing send cannot lead to a second answer for the same load.
  sender.send(std::move(*result));
}

// Body is a template argument, so its signature ties Request and Result together at compile time:
// a body cannot be started with the sender of another answer type.
template <class Request, class Result, void (*Body)(Request, const platform::CancelToken&, const Sender<Result>&)>
Started spawn(Request request, platform::CancelToken token, Sender<Result> sender) {
  // The closure owns all three, because the spawning call returns while the job may still run.
  // Body can take token and sender by reference since the closure outlives the call, and the
  // closure is mutable so that the request can be moved out of it.
  return start_job_thread([request = std::move(request), token = std::move(token),
                           sender = std::move(sender)]() mutable { Body(std::move(request), token, sender); });
}

}  // namespace

// Early finds leave through the same sender as the final answer and are sent before it, all from
// the job's thread. When the load throws after such a find, a failed RepositoryLoaded is still
// sent.
void run_repository_discovery(Effect::DiscoverRepository request, const platform::CancelToken& token,
                              const Sender<DiscoveryAnswer>& sender) {
  answer<DiscoveryAnswer>(
      "discovery", sender,
      [&] {
        // The request is copied into the Effect because the failure builder still needs its
        // worktree. The callback runs while perform_load is still at work.
        auto actions = perform_load(Effect{request}, token, [&](Action found) {
          if (auto* located = std::get_if<Action::RepositoryLocated>(&found.value)) {
            sender.send(DiscoveryAnswer{std::move(*located)});
          } else {
            // perform_load reports only these two kinds early; a third one would make std::get
            // throw.
            sender.send(DiscoveryAnswer{std::get<Action::RepositoryDiscovered>(std::move(found.value))});
          }
        });
        // With a callback given, the early actions do not enter the vector. RepositoryLoaded is
        // pushed last in either case, so the back is the one to take.
        return DiscoveryAnswer{std::get<Action::RepositoryLoaded>(std::move(actions->back().value))};
      },
      [&](git::LoadFailure failure) {
        return DiscoveryAnswer{Action::RepositoryLoaded{std::move(request.worktree),
                                                        std::unexpected(std::move(failure)), request.request_id}};
      });
}

void run_history_page(Effect::LoadHistoryPage request, const platform::CancelToken& token,
                      const Sender<Action::HistoryPageLoaded>& sender) {
  answer<Action::HistoryPageLoaded>(
      "history", sender, [&] { return perform_one<Action::HistoryPageLoaded>(request, token); },
      [&](git::LoadFailure failure) {
        // A failure carries the same generation and id as a loaded page, so a receiver can match
        // both to the request in the same way.
        return Action::HistoryPageLoaded{std::move(request.worktree), std::unexpected(std::move(failure)),
                                         request.context_generation, request.request_id};
      });
}

void run_commit_details(Effect::LoadCommitDetails request, const platform::CancelToken& token,
                        const Sender<Action::CommitDetailsLoaded>& sender) {
  answer<Action::CommitDetailsLoaded>(
      "details", sender, [&] { return perform_one<Action::CommitDetailsLoaded>(request, token); },
      [&](git::LoadFailure failure) {
        // The commit goes into the failure too, so that the answer still names what was asked for.
        return Action::CommitDetailsLoaded{std::move(request.worktree), request.commit,
                                           std::unexpected(std::move(failure)), request.context_generation,
                                           request.request_id};
      });
}

void run_commit_files(Effect::LoadCommitFiles request, const platform::CancelToken& token,
                      const Sender<Action::CommitFilesLoaded>& sender) {
  answer<Action::CommitFilesLoaded>(
      "files", sender, [&] { return perform_one<Action::CommitFilesLoaded>(request, token); },
      [&](git::LoadFailure failure) {
        return Action::CommitFilesLoaded{std::move(request.worktree), request.commit,
                                         std::unexpected(std::move(failure)), request.context_generation,
                                         request.request_id};
      });
}

namespace {

// Takes the request by reference, since the calling body owns it for the whole run. The half goes
// into the load and into the failure alike: both halves answer with the same action type, and only
// this value tells which list failed.
void run_refs_half(std::string_view kind, app::RefsHalf half, Effect::LoadRefs& request,
                   const platform::CancelToken& token, const Sender<Action::RefsLoaded>& sender) {
  answer<Action::RefsLoaded>(
      kind, sender, [&] { return perform_refs_half(request, half, token); },
      [&](git::LoadFailure failure) {
        return Action::RefsLoaded{half, std::unexpected(std::move(failure)), std::move(request.worktree),
                                  request.context_generation, request.request_id};
      });
}

}  // namespace

void run_refs(Effect::LoadRefs request, const platform::CancelToken& token, const Sender<Action::RefsLoaded>& sender) {
  run_refs_half("refs", app::RefsHalf::BranchesAndTags, request, token, sender);
}

// Takes the same request type as run_refs, so the two halves can run as separate jobs and one may
// fail while the other gives its list.
void run_stashes(Effect::LoadRefs request, const platform::CancelToken& token,
                 const Sender<Action::RefsLoaded>& sender) {
  run_refs_half("stashes", app::RefsHalf::Stashes, request, token, sender);
}

void run_remotes(Effect::LoadRemotes request, const platform::CancelToken& token,
                 const Sender<Action::RemotesLoaded>& sender) {
  answer<Action::RemotesLoaded>(
      "remotes", sender, [&] { return perform_one<Action::RemotesLoaded>(request, token); },
      [&](git::LoadFailure failure) {
        return Action::RemotesLoaded{std::move(request.worktree), std::unexpected(std::move(failure)),
                                     request.context_generation, request.request_id};
      });
}

void run_path_identity(Effect::ReadPathIdentity request, const platform::CancelToken& token,
                       const Sender<Action::PathIdentityRead>& sender) {
  answer<Action::PathIdentityRead>(
      "path-identity", sender, [&] { return perform_one<Action::PathIdentityRead>(request, token); },
      [&](git::LoadFailure failure) {
        // This action has no context generation; besides the worktree, only the request id ties it
        // to its request.
        return Action::PathIdentityRead{std::move(request.worktree), std::unexpected(std::move(failure)),
                                        request.request_id};
      });
}

Started spawn_repository_discovery(Effect::DiscoverRepository request, platform::CancelToken token,
                                   Sender<DiscoveryAnswer> sender) {
  // The template arguments have to be written out, because Body appears in no function parameter
  // and cannot be deduced.
  return spawn<Effect::DiscoverRepository, DiscoveryAnswer, &run_repository_discovery>(
      std::move(request), std::move(token), std::move(sender));
}

Started spawn_history_page(Effect::LoadHistoryPage request, platform::CancelToken token,
                           Sender<Action::HistoryPageLoaded> sender) {
  return spawn<Effect::LoadHistoryPage, Action::HistoryPageLoaded, &run_history_page>(
      std::move(request), std::move(token), std::move(sender));
}

Started spawn_commit_details(Effect::LoadCommitDetails request, platform::CancelToken token,
                             Sender<Action::CommitDetailsLoaded> sender) {
  return spawn<Effect::LoadCommitDetails, Action::CommitDetailsLoaded, &run_commit_details>(
      std::move(request), std::move(token), std::move(sender));
}

Started spawn_commit_files(Effect::LoadCommitFiles request, platform::CancelToken token,
                           Sender<Action::CommitFilesLoaded> sender) {
  return spawn<Effect::LoadCommitFiles, Action::CommitFilesLoaded, &run_commit_files>(
      std::move(request), std::move(token), std::move(sender));
}

Started spawn_refs(Effect::LoadRefs request, platform::CancelToken token, Sender<Action::RefsLoaded> sender) {
  return spawn<Effect::LoadRefs, Action::RefsLoaded, &run_refs>(std::move(request), std::move(token),
                                                                std::move(sender));
}

Started spawn_stashes(Effect::LoadRefs request, platform::CancelToken token, Sender<Action::RefsLoaded> sender) {
  // Request and answer types equal those of spawn_refs. Only the body pointer tells the two apart,
  // so a mix-up would still compile.
  return spawn<Effect::LoadRefs, Action::RefsLoaded, &run_stashes>(std::move(request), std::move(token),
                                                                   std::move(sender));
}

Started spawn_remotes(Effect::LoadRemotes request, platform::CancelToken token, Sender<Action::RemotesLoaded> sender) {
  return spawn<Effect::LoadRemotes, Action::RemotesLoaded, &run_remotes>(std::move(request), std::move(token),
                                                                         std::move(sender));
}

Started spawn_path_identity(Effect::ReadPathIdentity request, platform::CancelToken token,
                            Sender<Action::PathIdentityRead> sender) {
  return spawn<Effect::ReadPathIdentity, Action::PathIdentityRead, &run_path_identity>(
      std::move(request), std::move(token), std::move(sender));
}

}  // namespace ovix::tasks
