#pragma once

// The repository-load jobs: discovery, a history page, commit details, commit files, the two
// halves of the refs pair, the remotes, and the identity of paths about to be discarded. Each
// `run_*` body performs its load with the job's token (`perform_load`) and sends exactly one answer
// on its kind's channel (discovery may send what it found before it), also when the body throws:
// the answer is then a Command failure "background job failed: {}", so the job's slot is
// freed. Each `spawn_*` starts its body on a detached job thread; they are the slots' starts.

#include <expected>
#include <variant>

#include "app/action.hpp"
#include "app/effect.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"
#include "tasks/refs_and_stashes_slot.hpp"
#include "tasks/work_slot.hpp"

namespace ovix::tasks {

using Started = std::expected<void, platform::IoError>;

// What the discovery job sends: for a working tree RepositoryLocated as soon as its root is known
// and RepositoryDiscovered once its discovery is done (while the status is still read), then its
// one RepositoryLoaded.
using DiscoveryAnswer =
    std::variant<app::Action::RepositoryLocated, app::Action::RepositoryDiscovered, app::Action::RepositoryLoaded>;

void run_repository_discovery(app::Effect::DiscoverRepository request, const platform::CancelToken& token,
                              const Sender<DiscoveryAnswer>& sender);
void run_history_page(app::Effect::LoadHistoryPage request, const platform::CancelToken& token,
                      const Sender<app::Action::HistoryPageLoaded>& sender);
void run_commit_details(app::Effect::LoadCommitDetails request, const platform::CancelToken& token,
                        const Sender<app::Action::CommitDetailsLoaded>& sender);
void run_commit_files(app::Effect::LoadCommitFiles request, const platform::CancelToken& token,
                      const Sender<app::Action::CommitFilesLoaded>& sender);
void run_refs(app::Effect::LoadRefs request, const platform::CancelToken& token,
              const Sender<app::Action::RefsLoaded>& sender);
void run_stashes(app::Effect::LoadRefs request, const platform::CancelToken& token,
                 const Sender<app::Action::RefsLoaded>& sender);
void run_remotes(app::Effect::LoadRemotes request, const platform::CancelToken& token,
                 const Sender<app::Action::RemotesLoaded>& sender);
void run_path_identity(app::Effect::ReadPathIdentity request, const platform::CancelToken& token,
                       const Sender<app::Action::PathIdentityRead>& sender);

Started spawn_repository_discovery(app::Effect::DiscoverRepository request, platform::CancelToken token,
                                   Sender<DiscoveryAnswer> sender);
Started spawn_history_page(app::Effect::LoadHistoryPage request, platform::CancelToken token,
                           Sender<app::Action::HistoryPageLoaded> sender);
Started spawn_commit_details(app::Effect::LoadCommitDetails request, platform::CancelToken token,
                             Sender<app::Action::CommitDetailsLoaded> sender);
Started spawn_commit_files(app::Effect::LoadCommitFiles request, platform::CancelToken token,
                           Sender<app::Action::CommitFilesLoaded> sender);
Started spawn_refs(app::Effect::LoadRefs request, platform::CancelToken token, Sender<app::Action::RefsLoaded> sender);
Started spawn_stashes(app::Effect::LoadRefs request, platform::CancelToken token,
                      Sender<app::Action::RefsLoaded> sender);
Started spawn_remotes(app::Effect::LoadRemotes request, platform::CancelToken token,
                      Sender<app::Action::RemotesLoaded> sender);
Started spawn_path_identity(app::Effect::ReadPathIdentity request, platform::CancelToken token,
                            Sender<app::Action::PathIdentityRead> sender);

// The single-flight slots of the load kinds, each made with its kind's start.
// The discovery slot is finished by the RepositoryLoaded only.
using DiscoverySlot = WorkSlot<app::Effect::DiscoverRepository, DiscoveryAnswer>;
using HistoryPageSlot = WorkSlot<app::Effect::LoadHistoryPage, app::Action::HistoryPageLoaded>;
using CommitDetailsSlot = WorkSlot<app::Effect::LoadCommitDetails, app::Action::CommitDetailsLoaded>;
using CommitFilesSlot = WorkSlot<app::Effect::LoadCommitFiles, app::Action::CommitFilesLoaded>;
using RemotesSlot = WorkSlot<app::Effect::LoadRemotes, app::Action::RemotesLoaded>;
using PathIdentitySlot = WorkSlot<app::Effect::ReadPathIdentity, app::Action::PathIdentityRead>;

}  // namespace ovix::tasks
