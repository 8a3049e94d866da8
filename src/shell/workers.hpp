#pragma once

// All background-work machinery of a run, handed to every effect and every drain. Its members
// are declared in start-up order, so that dropping it tears them down in the reverse order: the
// configuration writer first (it waits for the preview saves), the discovery slot last.

#include <chrono>
#include <filesystem>
#include <optional>

#include "shell/queues.hpp"
#include "tasks/config_writer.hpp"
#include "tasks/diff_job.hpp"
#include "tasks/load_jobs.hpp"
#include "theme/color_depth.hpp"

namespace ovix::shell {

// The list reads an effect list asked for after a preview: they wait until that preview is
// prepared, so that their Git reads do not slow it down (execute_effects.cpp).
struct HeldLists {
  app::Effects effects;
  std::chrono::steady_clock::time_point until;
};

struct Workers {
  // `user_path` is the user configuration file as start-up located it; `queues` carries the
  // services the change and synchronisation jobs call.
  explicit Workers(std::optional<std::filesystem::path> user_path = std::nullopt,
                   theme::ColorDepth depth = theme::ColorDepth::TrueColor, Queues queues = Queues())
      : discovery(tasks::spawn_repository_discovery),
        history_page(tasks::spawn_history_page),
        commit_details(tasks::spawn_commit_details),
        commit_files(tasks::spawn_commit_files),
        refs_and_stashes(tasks::spawn_refs, tasks::spawn_stashes),
        remotes(tasks::spawn_remotes),
        path_identity(tasks::spawn_path_identity),
        queues(std::move(queues)),
        config(std::move(user_path), depth) {}

  tasks::DiscoverySlot discovery;
  tasks::HistoryPageSlot history_page;
  tasks::CommitDetailsSlot commit_details;
  tasks::CommitFilesSlot commit_files;
  tasks::RefsAndStashesSlot refs_and_stashes;
  tasks::RemotesSlot remotes;
  tasks::PathIdentitySlot path_identity;
  tasks::DiffWorker diff;
  Queues queues;
  tasks::ConfigWriter config;
  HeldLists held_lists;
};

}  // namespace ovix::shell
