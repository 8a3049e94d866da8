// Every kind of read ovix makes, run against a repository nobody trusted that plants a program in
// every place Git would run one from while it only reads: a file-system monitor hook and filter
// drivers (clean, smudge, process), in the superproject and in a submodule, with a last commit
// that adds the submodule and a stash that touches it. No program may run.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "git/command/repository_policy.hpp"
#include "git/diff/acquire_exact_diff.hpp"
#include "git/history/changed_paths.hpp"
#include "git/history/commit_details.hpp"
#include "git/history/history_page.hpp"
#include "git/identity/index_identity.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git/refs.hpp"
#include "git/remote/head_check.hpp"
#include "git/remote/remote_listing.hpp"
#include "git/stash/stash_paths.hpp"
#include "model/repository_load.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace ovix::tasks {
namespace {

namespace fs = std::filesystem;
using git::diff::DiffError;
using git::diff::DiffRequest;
using git::diff::DiffTarget;
using git::mutation::MutationKind;
using git::mutation::MutationRequest;

const git::GitSettings kSettings{"git", std::chrono::seconds(30), 16 << 20, 64 << 10};

// A superproject and its submodule, each naming programs that append their name to one marker.
class PlantedRepository {
 public:
  PlantedRepository() {
    source_.commit_file(".gitattributes", "*.cln filter=scln\n", "attributes");
    source_.commit_file("s.cln", "one\n", "file");
    super_.commit_file(".gitattributes", "*.dat filter=mark\n*.pro filter=proc\n", "attributes");
    super_.commit_file("data.dat", "one\n", "data");
    super_.commit_file("x.pro", "one\n", "process");
    super_.commit_file("plain.txt", "one\n", "plain");
    super_.sh("git -c protocol.file.allow=always submodule -q add '" + source_.path().string() +
              "' sub && git commit -qm 'add sub'");
    // A stash that moves the submodule and changes a filtered file.
    super_.sh("git -C sub commit -q --allow-empty -m moved && echo two >> data.dat && git stash push -q");
    // What is changed now: each filtered file, a staged file, an untracked one, a submodule file;
    // with times Git cannot trust, so each comparison must look at the contents.
    super_.sh(
        "echo two >> data.dat && echo two >> x.pro && echo two >> plain.txt && git add plain.txt && "
        "echo new > new.txt && echo two >> sub/s.cln && touch -d '2020-01-01' data.dat x.pro sub/s.cln");
    super_.sh(
        "git remote add origin /nowhere && git update-ref refs/remotes/origin/main HEAD~1 && "
        "git config branch.main.remote origin && git config branch.main.merge refs/heads/main");

    super_.sh("git config core.fsmonitor '" + program("fsmonitor") + "' && git config filter.mark.clean '" +
              program("clean") + "' && git config filter.mark.smudge '" + program("smudge") +
              "' && git config filter.proc.process '" + program("process") + "'");
    const std::string sub_config = "git config -f .git/modules/sub/config ";
    super_.sh(sub_config + "core.fsmonitor '" + program("sub-fsmonitor") + "' && " + sub_config +
              "filter.scln.clean '" + program("sub-clean") + "' && " + sub_config + "filter.scln.smudge '" +
              program("sub-smudge") + "' && " + sub_config + "filter.scln.process '" + program("sub-process") + "'");
  }

  const fs::path& root() const { return super_.path(); }
  std::string ran() const {
    std::ifstream in(marks_.path() / "ran");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string program(const std::string& name) const {
    const fs::path path = marks_.path() / (name + ".sh");
    marks_.write(name + ".sh", "#!/bin/sh\necho " + name + " >> '" + (marks_.path() / "ran").string() + "'\ncat\n");
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

  test::GitRepo source_{"-b main"};
  test::GitRepo super_{"-b main"};
  test::TempDir marks_;
};

MutationRequest stale_request(const model::RepositoryContext& context, MutationKind kind) {
  MutationRequest request;
  request.worktree_path = *context.worktree_root();
  request.repository_path = *context.worktree_root();
  request.expected_head = context.head();
  request.kind = kind;
  request.request_id = 1;
  return request;
}

// Runs a change whose reads find the repository other than planned, so that it stops before it
// changes anything; whether it stopped is checked too.
void refuse_after_reads(const MutationRequest& request) {
  const auto progress = git::mutation::MutationProgress::for_request(request, [](auto) {});
  const auto result = git::mutation::run_mutation(request, git::mutation::mutation_settings(), {}, progress);
  EXPECT_TRUE(std::holds_alternative<git::mutation::MutationOutcome>(result)) << static_cast<int>(request.kind);
}

TEST(UntrustedReads, RunNoProgramTheRepositoryOrItsSubmoduleNames) {
  PlantedRepository repo;
  const fs::path& root = repo.root();
  auto loaded = model::load_context(root, model::DiscoveryGeneration{1}, model::discovery_settings(), {});
  ASSERT_TRUE(loaded) << loaded.error().display();
  const auto& context = *std::get<model::RepositoryLoad::Ready>(loaded->value).context;
  ASSERT_EQ(context.held_back.submodules.size(), 1U);

  // History: the page, and for each commit (the last adds the submodule) its details and paths.
  auto page = git::history::load_page(root, 0, 100, kSettings, {});
  ASSERT_TRUE(page);
  ASSERT_GE(page->commits.size(), 2U);
  for (const auto& commit : page->commits) {
    EXPECT_TRUE(git::history::load_commit_details(root, commit.id, kSettings, {})) << commit.subject;
    EXPECT_TRUE(git::history::load_changed_paths(root, commit.id, kSettings, {})) << commit.subject;
  }
  // Lists: refs, stashes with their paths, remotes.
  EXPECT_TRUE(git::load_refs(root, kSettings, {}));
  auto stashes = git::stash::load_stashes(root, kSettings, {});
  ASSERT_TRUE(stashes);
  ASSERT_EQ(stashes->size(), 1U);
  EXPECT_TRUE(git::remote::load_remotes(root, context.head(), {}));
  // Identities.
  const std::vector<fs::path> paths{"data.dat", "new.txt", "sub", "x.pro"};
  EXPECT_TRUE(git::identity::read_index_identity(root, paths, kSettings, {}));
  EXPECT_TRUE(git::identity::read_path_identity(root, paths, kSettings, {}));
  // Every kind of diff, with the whole contents of each side.
  const std::string head = page->commits.front().id;
  const std::string first = page->commits.back().id;
  const DiffTarget stash{DiffTarget::Stash{stashes->front().key, stashes->front().first_parent}};
  const std::vector<DiffRequest> shown{
      {{}, {DiffTarget::Worktree{}}, 3, false},
      {{"data.dat"}, {DiffTarget::Worktree{}}, 3, false},
      {{"sub"}, {DiffTarget::Worktree{}}, 3, false},
      {{"new.txt"}, {DiffTarget::Worktree{}}, 3, false},
      {{"x.pro"}, {DiffTarget::Worktree{}}, 3, true},
      {{}, {DiffTarget::Index{}}, 3, false},
      {{}, {DiffTarget::Commit{head}}, 3, false},
      {{}, {DiffTarget::Range{first, head}}, 3, false},
      {{}, stash, 3, false},
      {{"sub"}, stash, 3, false},
  };
  for (const DiffRequest& request : shown) {
    auto diff = git::diff::acquire_exact_diff(root, request, git::diff::diff_job_settings(), {}, context.held_back);
    if (!diff) {
      EXPECT_EQ(diff.error().kind(), DiffError::Kind::FiltersHeldBack) << diff.error().display();
    }
  }
  const git::diff::FolderScope everything{"sub", [](std::string_view path) { return path == "sub"; }};
  EXPECT_TRUE(git::diff::acquire_folder_diff(root, {{}, {DiffTarget::Worktree{}}, 3, false}, everything,
                                             git::diff::diff_job_settings(), {}, context.held_back));
  // The reads before a change: each finds the repository other than planned and changes nothing.
  MutationRequest commit = stale_request(context, MutationKind::Commit);
  commit.payload = git::mutation::CommitPayload{context.git_dir(), "message", {}, 0};
  refuse_after_reads(commit);
  MutationRequest discard = stale_request(context, MutationKind::DiscardTrackedChanges);
  discard.paths = {"data.dat", "sub"};
  discard.path_identity = git::identity::IndexIdentity{};
  refuse_after_reads(discard);
  MutationRequest hunks = stale_request(context, MutationKind::StageHunks);
  hunks.hunk_plan = git::mutation::HunkPlan{{}, {"data.dat", "sub"}, std::make_shared<const std::string>()};
  refuse_after_reads(hunks);
  // The HEAD check before a synchronisation.
  git::remote::SyncRequest sync;
  sync.repository = root;
  sync.worktree = root;
  sync.remote = "origin";
  sync.head = context.head();
  EXPECT_TRUE(std::holds_alternative<git::remote::HeadCheck::Unchanged>(
      git::remote::read_head_identity(sync, kSettings, {}).value));

  EXPECT_EQ(repo.ran(), "");

  // Trusted, the details of the commit that adds the submodule run the programs: the fixture shows
  // the fault.
  git::command::set_repository_policy(root, {.trusted = true}, git::command::start_policy_load());
  EXPECT_TRUE(git::history::load_commit_details(root, "HEAD", kSettings, {}));
  EXPECT_NE(repo.ran(), "");
}

}  // namespace
}  // namespace ovix::tasks
