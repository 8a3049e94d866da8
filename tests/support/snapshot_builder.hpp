#pragma once

// An application record filled in memory, for tests whose subject is drawing. The record starts
// as start-up starts it and takes `Refresh`; every load it then asks for is answered from the
// values given here, in the order the probe's preload performs them, so the record is the one a
// repository in that state would give, without running Git. The configuration load is performed
// for real (it only reads the user file and looks for a repository file in an empty folder).
// What the loads leave pending (a diff preparation) stays unanswered, as after a preload.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "git/history/changed_paths.hpp"
#include "git/history/commit.hpp"
#include "git/history/commit_details.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/repository/discovery.hpp"
#include "git/stash/stash_entry.hpp"
#include "git/status/status_entry.hpp"
#include "support/temp_dir.hpp"

namespace ovix::test {

// A 40-digit object id that differs from the ids of other `n`; its short form is the first seven
// digits.
std::string object_id(std::uint32_t n);

// Status entries as the porcelain reader gives them for a regular file. `tracked` takes the XY
// letters as codes (none for "."), with the modes and index id Git reports.
git::status::StatusEntry tracked(std::optional<git::status::ChangeCode> index,
                                 std::optional<git::status::ChangeCode> worktree);
git::status::StatusEntry untracked();
git::status::StatusEntry renamed_from(const git::RepoPath& original);  // "R.", staged
git::status::StatusEntry missing();                                    // ".D": removed from the worktree
// "UU" with the three stage ids.
git::status::StatusEntry both_modified(const std::array<std::string, 3>& stages);

// One commit of a history page, by the test identity, at a fixed time.
git::history::Commit commit(std::string id, std::vector<std::string> parents, std::string subject,
                            std::vector<std::string> refs = {});

// One stash of the list, newest first at `index`, made on `base` of `branch`.
git::stash::StashEntry stash(std::size_t index, std::string id, const std::string& base, const std::string& branch,
                             const std::string& message, std::vector<std::filesystem::path> paths);

class SnapshotBuilder {
 public:
  // On branch main at `object_id(1)`, one commit "first", nothing changed, no remotes.
  SnapshotBuilder();
  SnapshotBuilder(const SnapshotBuilder&) = delete;
  SnapshotBuilder& operator=(const SnapshotBuilder&) = delete;

  // The terminal size the record is resized to before the loads.
  SnapshotBuilder& size(std::uint16_t width, std::uint16_t height);
  SnapshotBuilder& head(git::repository::HeadState head);
  SnapshotBuilder& operation(git::repository::OperationKind kind, git::repository::OperationActions actions);
  SnapshotBuilder& path(const git::RepoPath& path, git::status::StatusEntry entry);
  // The history in Git's graph order; without it, HEAD's commit alone (none while unborn).
  SnapshotBuilder& commits(std::vector<git::history::Commit> commits);
  // Without them, HEAD's branch alone.
  SnapshotBuilder& branches(std::vector<git::BranchRef> branches);
  SnapshotBuilder& tags(std::vector<git::TagRef> tags);
  SnapshotBuilder& stashes(std::vector<git::stash::StashEntry> stashes);
  // A commit's files, answering a load of them.
  SnapshotBuilder& files(git::history::ChangedPaths files);
  // An action line, as `app::describe` writes it, applied after the loads; its effects are not
  // performed.
  SnapshotBuilder& then(std::string action);

  // The worktree root the context reports (canonical).
  std::filesystem::path root() const;

  // A fresh record filled from the values above.
  app::App app() const;
  app::AppSnapshot snapshot() const { return app().snapshot(); }

 private:
  std::optional<std::vector<app::Action>> answer(const app::App& app, const app::Effect& effect) const;
  std::vector<git::history::Commit> history() const;
  std::vector<git::BranchRef> branch_list() const;

  TempDir folder_;  // empty: no Git runs in it
  std::uint16_t width_ = 80;
  std::uint16_t height_ = 24;
  git::repository::HeadState head_;
  std::optional<git::repository::OperationState> operation_;
  git::status::StatusMap status_;
  std::optional<std::vector<git::history::Commit>> commits_;
  std::optional<std::vector<git::BranchRef>> branches_;
  std::vector<git::TagRef> tags_;
  std::vector<git::stash::StashEntry> stashes_;
  std::map<std::string, git::history::ChangedPaths> files_;
  std::vector<std::string> then_;
};

}  // namespace ovix::test
