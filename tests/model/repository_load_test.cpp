// Repository loads against real repositories in temporary folders.
#include "model/repository_load.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::model {
namespace {

using git::LoadFailureKind;
using git::repository::HeadState;
using git::repository::OperationAction;
using git::repository::OperationActions;
using git::repository::OperationKind;
using git::status::ChangeCode;
using git::status::ConflictKind;
using git::status::WorktreePresence;
using path_tree::RowKind;
using path_tree::TreeRow;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::expected<RepositoryLoad, git::repository::RepositoryError> load(
    const std::filesystem::path& path, git::GitSettings settings = model::discovery_settings()) {
  return load_context(path, DiscoveryGeneration{3}, settings, platform::CancelToken{});
}

std::shared_ptr<const RepositoryContext> ready(const std::filesystem::path& path) {
  auto result = load(path);
  if (!result) {
    ADD_FAILURE() << result.error().display();
    return nullptr;
  }
  const auto* loaded = std::get_if<RepositoryLoad::Ready>(&result->value);
  if (loaded == nullptr) {
    ADD_FAILURE() << "not Ready";
    return nullptr;
  }
  return loaded->context;
}

git::LoadFailure failure(const std::filesystem::path& path,
                         git::GitSettings settings = model::discovery_settings()) {
  auto result = load(path, settings);
  if (result) {
    ADD_FAILURE() << "the load succeeded";
    return {};
  }
  return git::repository::context_failure(result.error());
}

bool is_not_repository(const std::filesystem::path& path) {
  auto result = load(path);
  return result && std::holds_alternative<RepositoryLoad::NotRepository>(result->value);
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { ::unsetenv(name_); }

 private:
  const char* name_;
};

// Two branches that change the same line of `file`, checked out on `main` (the older one).
void make_diverged(test::GitRepo& repo) {
  repo.commit_file("file", "base\n", "base");
  repo.sh("git checkout -q -b other && printf 'theirs\\n' > file && git commit -qam theirs && git checkout -q main");
  repo.commit_file("file", "ours\n", "ours");
}

TEST(RepositoryLoad, UnbornRepository) {
  test::GitRepo repo;
  auto context = ready(repo.path());
  ASSERT_TRUE(context);
  EXPECT_EQ(context->head(), (HeadState{HeadState::Unborn{"main"}}));
  EXPECT_EQ(context->upstream(), std::nullopt);
  EXPECT_EQ(context->operation(), std::nullopt);
  EXPECT_TRUE(context->status_map.empty());
  EXPECT_EQ(context->repository_path, repo.path());
  EXPECT_EQ(context->generation, DiscoveryGeneration{3});
  EXPECT_EQ(context->commit_readiness(), (CommitReadiness{CommitBlocker::NoStagedChanges, CommitBlocker::NoCommitToAmend}));

  repo.dir().write("first", "1\n");
  repo.git("add first");
  auto staged = ready(repo.path());
  ASSERT_TRUE(staged);
  EXPECT_EQ(staged->commit_readiness(), (CommitReadiness{std::nullopt, CommitBlocker::NoCommitToAmend}));
  EXPECT_EQ(staged->status_map.at("first").index_code, ChangeCode::Added);
}

TEST(RepositoryLoad, BranchDetachedAndUpstream) {
  test::GitRepo origin;
  std::string id = origin.commit_file("f", "1\n", "one");
  test::TempDir clone_parent;
  test::sh(clone_parent.path(), "git clone -q " + test::shell_quote(origin.path().native()) + " clone");
  auto clone = clone_parent / "clone";

  auto context = ready(clone);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->head(), (HeadState{HeadState::Branch{"main", id}}));
  EXPECT_EQ(context->upstream(), "origin/main");
  EXPECT_EQ(context->commit_readiness(), (CommitReadiness{CommitBlocker::NoStagedChanges, std::nullopt}));

  test::sh(clone, "git checkout -q --detach");
  auto detached = ready(clone);
  ASSERT_TRUE(detached);
  EXPECT_EQ(detached->head(), (HeadState{HeadState::Detached{id}}));
  EXPECT_EQ(detached->upstream(), std::nullopt);
}

// Git allows branch names that are not UTF-8: the checked-out branch and its upstream keep their
// bytes, born or unborn.
TEST(RepositoryLoad, BranchAndUpstreamNamesThatAreNotUtf8) {
  test::GitRepo repo;
  repo.sh("git checkout -q -b 'new-\xe9'");
  auto unborn = ready(repo.path());
  ASSERT_TRUE(unborn);
  EXPECT_EQ(unborn->head(), (HeadState{HeadState::Unborn{"new-\xe9"}}));

  std::string id = repo.commit_file("f", "1\n", "one");
  repo.sh(
      "git remote add 'r\xe9' . && git fetch -q 'r\xe9' && git checkout -q -b 'br-caf\xe9' && "
      "git branch -q -u 'r\xe9/new-\xe9'");
  auto context = ready(repo.path());
  ASSERT_TRUE(context);
  EXPECT_EQ(context->head(), (HeadState{HeadState::Branch{"br-caf\xe9", id}}));
  EXPECT_EQ(context->upstream(), "r\xe9/new-\xe9");
}

TEST(RepositoryLoad, PathsAreAbsoluteAndTheAskedPathIsKept) {
  test::GitRepo repo;
  repo.commit_file("sub/f", "1\n", "one");
  test::TempDir links;
  auto link = links / "link";
  std::filesystem::create_directory_symlink(repo.path() / "sub", link);
  auto context = ready(link);
  ASSERT_TRUE(context);
  auto canonical = std::filesystem::canonical(repo.path());
  EXPECT_EQ(context->repository_path, link);
  EXPECT_EQ(context->worktree_root(), canonical);
  EXPECT_EQ(context->git_dir(), canonical / ".git");
}

// Folder names holding a line feed or ending in a carriage return: every path is read whole, also
// when the git directory is not inside the root (a linked worktree) or there is no root (bare).
TEST(RepositoryLoad, PathsHoldingLineBreaksLoad) {
  test::TempDir parent;
  const std::filesystem::path base = std::filesystem::canonical(parent.path());
  const std::filesystem::path project = base / "nl\n" / "project";
  std::filesystem::create_directories(project / "sub");
  test::sh(project, "git init -q -b main && echo one > a.txt && echo s > sub/s.txt && git add . && git commit -qm init");
  const std::string id = trimmed(test::sh(project, "git rev-parse HEAD"));
  test::sh(project, "echo two >> a.txt");
  const std::filesystem::path cr = base / "cr\r";
  test::sh(base, "git init -q -b main 'cr\r' && cd 'cr\r' && echo one > a.txt && git add . && git commit -qm init && "
                 "echo two >> a.txt");
  const std::filesystem::path linked = base / "wt\n\nlinked";
  test::sh(project, "git worktree add -q -b side " + test::shell_quote(linked.native()) + " && echo two >> " +
                        test::shell_quote((linked / "a.txt").native()));

  struct Case {
    const char* what;
    std::filesystem::path open;
    std::filesystem::path root;
    std::filesystem::path git_dir;
  };
  const Case cases[] = {
      {"the root", project, project, project / ".git"},
      {"a subfolder", project / "sub", project, project / ".git"},
      {"a carriage return", cr, cr, cr / ".git"},
      // Git names the worktree's folder with a '-' for each line feed.
      {"a linked worktree", linked, linked, project / ".git" / "worktrees" / "wt--linked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto context = ready(c.open);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->worktree_root(), c.root);
    EXPECT_EQ(context->git_dir(), c.git_dir);
    ASSERT_EQ(context->status_map.size(), 1u);
    EXPECT_EQ(context->status_map.at("a.txt").worktree_code, ChangeCode::Modified);
  }

  test::sh(base, "git clone -q --bare " + test::shell_quote(project.native()) + " 'b\nc.git'");
  auto result = load(base / "b\nc.git");
  ASSERT_TRUE(result) << result.error().display();
  const auto* bare = std::get_if<RepositoryLoad::Bare>(&result->value);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->discovery.git_dir, base / "b\nc.git");
  EXPECT_EQ(bare->discovery.head, (HeadState{HeadState::Branch{"main", id}}));
}

TEST(RepositoryLoad, MissingPathPlainFolderAndGitDirectory) {
  test::TempDir plain;
  auto missing = plain / "does-not-exist";
  auto io = failure(missing);
  EXPECT_EQ(io.kind, LoadFailureKind::Io);
  EXPECT_EQ(io.message, "could not access repository path '" + missing.native() +
                            "': No such file or directory (os error 2)");
  EXPECT_EQ(io.path, missing);

  EXPECT_TRUE(is_not_repository(plain.path()));
  test::GitRepo repo;
  EXPECT_TRUE(is_not_repository(repo.path() / ".git"));
  EXPECT_TRUE(is_not_repository(repo.path() / ".git" / "refs"));
}

TEST(RepositoryLoad, BareRepositoryHasNoStatusAndNoOperation) {
  test::GitRepo origin;
  std::string id = origin.commit_file("f", "1\n", "one");
  test::TempDir parent;
  test::sh(parent.path(), "git clone -q --bare " + test::shell_quote(origin.path().native()) + " bare.git");
  auto bare_dir = parent / "bare.git";
  test::sh(bare_dir, "git rev-parse HEAD > MERGE_HEAD");

  auto result = load(bare_dir);
  ASSERT_TRUE(result) << result.error().display();
  const auto* bare = std::get_if<RepositoryLoad::Bare>(&result->value);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->discovery.worktree_root, std::nullopt);
  EXPECT_TRUE(bare->discovery.git_dir.is_absolute());
  EXPECT_EQ(bare->discovery.git_dir, std::filesystem::canonical(bare_dir));
  EXPECT_EQ(bare->discovery.head, (HeadState{HeadState::Branch{"main", id}}));
  EXPECT_EQ(bare->discovery.operation, std::nullopt);
}

TEST(RepositoryLoad, MergeConflictOffersContinueOnlyOnceResolved) {
  test::GitRepo repo;
  make_diverged(repo);
  repo.sh("git merge -q other >/dev/null 2>&1 || true");
  auto context = ready(repo.path());
  ASSERT_TRUE(context);
  const auto& entry = context->status_map.at("file");
  EXPECT_EQ(entry.conflict, ConflictKind::BothModified);
  ASSERT_TRUE(entry.stages.has_value());
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE((*entry.stages)[k].has_value()) << k;
    EXPECT_EQ((*entry.stages)[k]->id, trimmed(repo.git("rev-parse :" + std::to_string(k + 1) + ":file")));
    EXPECT_EQ((*entry.stages)[k]->mode, 0100644u);
  }
  EXPECT_EQ(entry.index_id, trimmed(repo.git("rev-parse :2:file")));
  ASSERT_TRUE(context->operation().has_value());
  EXPECT_EQ(context->operation()->kind, OperationKind::Merge);
  EXPECT_EQ(context->operation()->actions, (OperationActions{OperationAction::Abort}));
  EXPECT_EQ(context->commit_readiness().commit, CommitBlocker::UnresolvedConflicts);
  EXPECT_TRUE(context->path_state(TreeRow{RowKind::File, "file"}).conflicted);

  repo.sh("printf 'resolved\\n' > file && git add file");
  auto resolved = ready(repo.path());
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->operation()->actions, (OperationActions{OperationAction::Continue, OperationAction::Abort}));
  EXPECT_EQ(resolved->commit_readiness(),
            (CommitReadiness{CommitBlocker::OperationInProgress, CommitBlocker::OperationInProgress}));
}

TEST(RepositoryLoad, SequencerOperationsAndBisect) {
  using enum OperationAction;
  struct Case {
    const char* name;
    const char* script;
    OperationKind kind;
    OperationActions actions;
  };
  const Case cases[] = {
      {"rebase with a conflict", "git rebase -q other", OperationKind::Rebase, {Abort, Skip}},
      {"rebase stopped by a failing exec", "git rebase -q --exec false HEAD~1", OperationKind::Rebase,
       {Continue, Abort, Skip}},
      {"cherry-pick", "git cherry-pick other", OperationKind::CherryPick, {Abort, Skip}},
      {"revert", "git revert --no-edit HEAD~1", OperationKind::Revert, {Abort, Skip}},
      {"bisect", "git bisect start", OperationKind::Bisect, {Abort, Skip}},
  };
  for (const auto& c : cases) {
    test::GitRepo repo;
    make_diverged(repo);
    repo.sh(std::string(c.script) + " >/dev/null 2>&1 || true");
    auto context = ready(repo.path());
    ASSERT_TRUE(context) << c.name;
    ASSERT_TRUE(context->operation().has_value()) << c.name;
    EXPECT_EQ(context->operation()->kind, c.kind) << c.name;
    EXPECT_EQ(context->operation()->actions, c.actions) << c.name;
  }
}

TEST(RepositoryLoad, OperationMarkers) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "one");
  auto git_dir = repo.path() / ".git";
  // rebase-apply without `rebasing` (an `am` session) is no operation.
  std::filesystem::create_directory(git_dir / "rebase-apply");
  auto am = ready(repo.path());
  ASSERT_TRUE(am);
  EXPECT_EQ(am->operation(), std::nullopt);
  // rebase-merge wins over MERGE_HEAD.
  repo.sh("git rev-parse HEAD > .git/MERGE_HEAD && mkdir .git/rebase-merge");
  auto both = ready(repo.path());
  ASSERT_TRUE(both);
  EXPECT_EQ(both->operation()->kind, OperationKind::Rebase);

  // A marker that cannot be inspected fails the load, naming the git directory.
  repo.sh("rmdir .git/rebase-merge && ln -s rebase-merge .git/rebase-merge");
  auto broken = failure(repo.path());
  auto canonical_git_dir = std::filesystem::canonical(git_dir);
  EXPECT_EQ(broken.kind, LoadFailureKind::Io);
  EXPECT_EQ(broken.path, canonical_git_dir);
  EXPECT_EQ(broken.message, "could not inspect Git operation metadata '" + canonical_git_dir.native() +
                                "': Too many levels of symbolic links (os error 40)");
}

TEST(RepositoryLoad, StatusEntriesOfOddPathsInComponentOrder) {
  test::GitRepo repo;
  repo.sh("printf a > a && mkdir d && printf b > d/b && printf x > del && printf m > moved && printf q > ita");
  repo.sh("git add -A && git commit -qm base");
  repo.sh("git mv moved 'b c' && rm del && ln -s nowhere dangling && mkdir a-dir && printf n > 'a-dir/x'");
  repo.sh("printf 1 > 'line\nbreak' && mkdir -p a2/b && printf 2 > a2/b/c && printf 3 > a-b && printf 4 > new-ita");
  repo.sh("git add -N new-ita && rm a && mkdir a && printf 5 > a/b");

  auto context = ready(repo.path());
  ASSERT_TRUE(context);
  std::vector<std::string> keys;
  for (const auto& [path, entry] : context->status_map) keys.push_back(path.string());
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "a/b", "a-b", "a-dir/x", "a2/b/c", "b c", "dangling", "del",
                                             "line\nbreak", "new-ita"}));

  const auto& renamed = context->status_map.at("b c");
  EXPECT_EQ(renamed.original_path, std::filesystem::path("moved"));
  EXPECT_EQ(renamed.index_code, ChangeCode::Renamed);
  EXPECT_FALSE(context->status_map.contains("moved"));

  const auto& ita = context->status_map.at("new-ita");
  EXPECT_EQ(ita.index_code, std::nullopt);
  EXPECT_EQ(ita.worktree_code, ChangeCode::Added);
  EXPECT_EQ(ita.index_mode, std::nullopt);
  EXPECT_EQ(ita.worktree_mode, 0100644u);
  EXPECT_EQ(ita.index_id, std::nullopt);

  EXPECT_EQ(context->status_map.at("del").presence, WorktreePresence::Missing);
  EXPECT_EQ(context->status_map.at("del").worktree_code, ChangeCode::Deleted);
  EXPECT_EQ(context->status_map.at("dangling").presence, WorktreePresence::Present);
  // The tracked file `a` became a folder: deleted, and missing although something is there.
  EXPECT_EQ(context->status_map.at("a").worktree_code, ChangeCode::Deleted);
  EXPECT_EQ(context->status_map.at("line\nbreak").worktree_code, ChangeCode::Added);

  // Only the rename is staged.
  auto staged = context->staged_changes();
  ASSERT_EQ(staged.changes.size(), 1u);
  EXPECT_EQ(staged.changes[0].path, "b c");
}

TEST(RepositoryLoad, HostileEnvironmentStillLoadsTheAskedRepository) {
  test::GitRepo elsewhere;
  elsewhere.commit_file("other", "x\n", "elsewhere");
  test::GitRepo repo;
  repo.commit_file("mine", "1\n", "mine");
  repo.dir().write("mine", "2\n");
  ScopedEnv dir("GIT_DIR", (elsewhere.path() / ".git").native());
  ScopedEnv index("GIT_INDEX_FILE", (elsewhere.path() / ".git" / "index").native());
  ScopedEnv work_tree("GIT_WORK_TREE", elsewhere.path().native());
  auto context = ready(repo.path());
  ASSERT_TRUE(context);
  EXPECT_EQ(context->worktree_root(), std::filesystem::canonical(repo.path()));
  ASSERT_EQ(context->status_map.size(), 1u);
  EXPECT_TRUE(context->status_map.contains("mine"));
}

TEST(RepositoryLoad, TheIndexIsNeverWrittenAndAForeignLockDoesNotStopTheLoad) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "one");
  // Same content, other modification time: a status that takes optional locks would refresh the
  // index's stat data and rewrite it.
  repo.sh("touch -d '2001-01-01' f");
  auto index_path = repo.path() / ".git" / "index";
  std::string before = repo.dir().read(".git/index");
  auto stamp = std::filesystem::last_write_time(index_path);

  ASSERT_TRUE(ready(repo.path()));
  EXPECT_EQ(std::filesystem::last_write_time(index_path), stamp);

  repo.dir().write(".git/index.lock", "held by someone else");
  auto context = ready(repo.path());
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->status_map.empty());
  EXPECT_EQ(repo.dir().read(".git/index"), before);
  EXPECT_EQ(std::filesystem::last_write_time(index_path), stamp);
  EXPECT_EQ(repo.dir().read(".git/index.lock"), "held by someone else");
}

TEST(RepositoryLoad, GitFailuresKeepTheRunnersText) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "one");
  for (int i = 0; i < 40; ++i) repo.dir().write("untracked-file-with-a-long-name-" + std::to_string(i), "x");
  auto settings = model::discovery_settings();
  settings.stdout_limit = 512;
  auto limited = failure(repo.path(), settings);
  EXPECT_EQ(limited.kind, LoadFailureKind::OutputLimit);
  EXPECT_EQ(limited.message, "Git standard output exceeded the 512 byte limit");
  EXPECT_EQ(limited.path, std::nullopt);

  platform::CancelToken cancelled;
  cancelled.cancel();
  auto result = load_context(repo.path(), DiscoveryGeneration{}, discovery_settings(), cancelled);
  ASSERT_FALSE(result);
  EXPECT_EQ(git::repository::context_failure(result.error()).kind, LoadFailureKind::Cancelled);

  // Exit 128 without "not a git repository" is an unsuccessful exit.
  repo.dir().write(".git/config", "[broken\n");
  auto broken = failure(repo.path());
  EXPECT_EQ(broken.kind, LoadFailureKind::Command);
  EXPECT_TRUE(broken.message.starts_with("Git exited unsuccessfully (Some(128)): ")) << broken.message;
}

TEST(RepositoryLoad, FailedStatusRunIsACommandFailure) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "one");
  // HEAD names an object that does not exist: discovery takes it as detached, status fails.
  repo.dir().write(".git/HEAD", std::string(40, 'e') + "\n");
  auto failed = failure(repo.path());
  EXPECT_EQ(failed.kind, LoadFailureKind::Command);
  EXPECT_EQ(failed.message, "Git exited unsuccessfully (Some(128)): fatal: bad object HEAD");
}

TEST(RepositoryLoad, HundredThousandUntrackedFiles) {
  test::GitRepo repo;
  repo.sh("for d in $(seq 0 99); do mkdir d$d && (cd d$d && seq -f 'f%g' 0 999 | xargs touch); done");
  auto context = ready(repo.path());
  ASSERT_TRUE(context);
  EXPECT_EQ(context->status_map.size(), 100000u);
  EXPECT_EQ(context->folder_map.size(), 100u);
  EXPECT_EQ(context->tree_rows({}).size(), 100100u);
  EXPECT_EQ(context->tree_rows({"d5"}).size(), 99100u);
}

// The discovery settings with `program` in place of Git.
git::GitSettings running(const std::filesystem::path& program) {
  auto settings = model::discovery_settings();
  settings.program = program.native();
  return settings;
}

// A monitor hook that leaves `hook-ran` in `bin` when Git runs it.
std::filesystem::path marking_hook(const test::TempDir& bin) {
  return test::write_script(bin, "hook", ": > " + test::shell_quote((bin / "hook-ran").native()) + "\n");
}

// The command that adds `source` as the submodule `name` of the repository it runs in.
std::string add_submodule(const test::GitRepo& source, const std::string& name) {
  return "git -c protocol.file.allow=always submodule -q add '" + source.path().string() + "' " + name;
}

// A Git that runs the real one, except that `symbolic-ref` first waits (up to 10 s) for the status
// command to have started: a load that ran its commands one after another would fail.
TEST(RepositoryLoad, StatusRunsWhileTheHeadCommandsRun) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "one");
  repo.dir().write("f", "2\n");
  repo.dir().write("new", "x");
  test::TempDir bin;
  std::string marker = test::shell_quote((bin / "status-started").native());
  auto program = test::write_script(bin, "git",
                                    "case \"$4\" in\n"
                                    "  status) : > " + marker + " ;;\n"
                                    "  symbolic-ref)\n"
                                    "    i=0; while [ ! -e " + marker + " ]; do\n"
                                    "      i=$((i+1)); [ $i -gt 1000 ] && { echo 'status never started' >&2; exit 3; }\n"
                                    "      sleep 0.01; done ;;\n"
                                    "esac\n"
                                    "exec git \"$@\"\n");
  auto overlapped = load(repo.path(), running(program));
  ASSERT_TRUE(overlapped) << overlapped.error().display();
  auto plain = ready(repo.path());
  ASSERT_TRUE(plain);
  const auto& context = *std::get<RepositoryLoad::Ready>(overlapped->value).context;
  EXPECT_EQ(context.discovery, plain->discovery);
  EXPECT_EQ(context.status_map, plain->status_map);
}

// For a path nobody trusts, the configuration listing runs while the working tree is still being
// looked for (there the fake Git's first `rev-parse` waits, up to 10 s, for the listing to have
// started), and, though started from a folder below the root, it holds back the repository's own
// fsmonitor hook: the status never runs it.
TEST(RepositoryLoad, TheConfigurationIsListedWhileTheRootIsLookedFor) {
  test::GitRepo repo;
  repo.commit_file("sub/f", "1\n", "one");
  repo.dir().write("sub/f", "2\n");
  test::TempDir bin;
  const std::string hook_marker = test::shell_quote((bin / "hook-ran").native());
  const auto hook = test::write_script(bin, "hook", ": > " + hook_marker + "\n");
  repo.sh("git config core.fsmonitor " + test::shell_quote(hook.native()));
  const std::string marker = test::shell_quote((bin / "listing-started").native());
  auto program = test::write_script(bin, "git",
                                    "case \"$4 $5\" in\n"
                                    "  config*) : > " + marker + " ;;\n"
                                    "  'rev-parse --is-inside-work-tree')\n"
                                    "    i=0; while [ ! -e " + marker + " ]; do\n"
                                    "      i=$((i+1)); [ $i -gt 1000 ] && { echo 'listing never started' >&2; exit 3; }\n"
                                    "      sleep 0.01; done ;;\n"
                                    "esac\n"
                                    "exec git \"$@\"\n");
  auto loaded = load(repo.path() / "sub", running(program));
  ASSERT_TRUE(loaded) << loaded.error().display();
  const auto& context = *std::get<RepositoryLoad::Ready>(loaded->value).context;
  EXPECT_EQ(context.held_back.fsmonitor, hook.native());
  EXPECT_FALSE(std::filesystem::exists(bin / "hook-ran"));
  ASSERT_EQ(context.status_map.size(), 1U);
  EXPECT_EQ(context.status_map.begin()->first, git::RepoPath("sub/f"));
}

// Opened from a folder of the superproject that holds no submodule, the load still holds back
// what a submodule elsewhere in the working tree names: its own monitor hook never runs.
TEST(RepositoryLoad, ASubmoduleOutsideTheFolderOpenedIsHeldBack) {
  test::GitRepo source;
  source.commit_file("f", "1\n", "one");
  test::GitRepo super;
  super.commit_file("docs/readme", "1\n", "docs");
  super.sh(add_submodule(source, "mod") + " && git commit -qm mod");
  test::TempDir bin;
  const auto hook = marking_hook(bin);
  super.sh("git config -f .git/modules/mod/config core.fsmonitor " + test::shell_quote(hook.native()) +
           " && echo 2 > mod/f");
  auto loaded = load(super.path() / "docs");
  ASSERT_TRUE(loaded) << loaded.error().display();
  const auto& context = *std::get<RepositoryLoad::Ready>(loaded->value).context;
  ASSERT_EQ(context.held_back.submodules.size(), 1U);
  EXPECT_EQ(context.held_back.submodules[0].path, "mod");
  EXPECT_EQ(context.held_back.submodules[0].fsmonitor, hook.native());
  EXPECT_FALSE(std::filesystem::exists(bin / "hook-ran"));
}

// Untrusted, a status that stays out of submodules is the answer only for an index without any:
// a submodule that is not checked out still shows its staged change, and a plain repository shows
// the same entries trusted or not.
TEST(RepositoryLoad, AnUntrustedStatusKeepsEverySubmodulesEntry) {
  test::GitRepo source;
  source.commit_file("f", "1\n", "one");
  test::GitRepo super;
  super.commit_file("top", "1\n", "top");
  super.sh(add_submodule(source, "mod") + " && git commit -qm mod && git submodule -q deinit -f mod && "
           "git update-index --cacheinfo 160000,$(git rev-parse HEAD),mod && echo 2 > top");
  const auto untrusted = ready(super.path());
  ASSERT_NE(untrusted, nullptr);
  EXPECT_TRUE(untrusted->status_map.contains(git::RepoPath("mod")));
  EXPECT_TRUE(untrusted->status_map.contains(git::RepoPath("top")));

  test::GitRepo plain;
  plain.commit_file("a", "1\n", "one");
  plain.sh("echo 2 > a && echo new > b");
  const auto loaded = ready(plain.path());
  ASSERT_NE(loaded, nullptr);
  auto trusted = load_context(plain.path(), DiscoveryGeneration{3}, model::discovery_settings(), platform::CancelToken{},
                              [](const std::filesystem::path&) { return RepositoryTrust{.trusted = true, .path = {}}; });
  ASSERT_TRUE(trusted) << trusted.error().display();
  EXPECT_EQ(loaded->status_map, std::get<RepositoryLoad::Ready>(trusted->value).context->status_map);
  EXPECT_EQ(loaded->status_map.size(), 2U);
}

// A working tree's root is told before HEAD is read (there the fake Git's `symbolic-ref` waits, up
// to 10 s, for the file the root was written to), and before what discovery found; a load
// without a working tree tells no root, and one whose HEAD cannot be read tells its root only.
TEST(RepositoryLoad, TheRootIsToldBeforeHead) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "one");
  test::GitRepo bare("--bare");
  test::TempDir plain;
  struct Case {
    const char* what;
    std::filesystem::path path;
    bool head_fails;
    std::vector<std::string> told;
  } cases[] = {
      {"a working tree", repo.path(), false, {"root " + repo.path().string(), "discovered"}},
      {"HEAD cannot be read", repo.path(), true, {"root " + repo.path().string()}},
      {"bare", bare.path(), false, {}},
      {"not a repository", plain.path(), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir bin;
    const auto marker = bin / "located";
    const std::string quoted = test::shell_quote(marker.native());
    const std::string wait = "  i=0; while [ ! -e " + quoted + " ]; do\n"
                             "    i=$((i+1)); [ $i -gt 1000 ] && { echo 'no root yet' >&2; exit 3; }\n"
                             "    sleep 0.01; done\n";
    auto program = test::write_script(bin, "git",
                                      "if [ \"$4\" = symbolic-ref ]; then\n  :\n" + (c.told.empty() ? "" : wait) +
                                          (c.head_fails ? "  echo 'HEAD broke' >&2; exit 2\n" : "") +
                                          "fi\n"
                                          "exec git \"$@\"\n");
    std::vector<std::string> told;
    auto result = load_context(
        c.path, DiscoveryGeneration{3}, running(program), platform::CancelToken{},
        [](const std::filesystem::path&) { return RepositoryTrust{}; },
        [&](const git::repository::RepositoryDiscovery&) { told.push_back("discovered"); },
        [&](const std::filesystem::path& root) {
          told.push_back("root " + root.string());
          std::ofstream(marker) << "\n";
        });
    EXPECT_EQ(told, c.told);
    if (c.head_fails) {
      ASSERT_FALSE(result);
      EXPECT_EQ(git::repository::context_failure(result.error()).message,
                "Git exited unsuccessfully (Some(2)): HEAD broke");
    } else {
      EXPECT_TRUE(result) << result.error().display();
    }
  }
}

// The commands after the working-tree lookup run side by side, but the failure reported is the
// one of the earliest command in the order symbolic-ref, rev-parse HEAD, upstream, status, even
// when a later one fails sooner.
TEST(RepositoryLoad, TheEarliestFailingCommandWins) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "one");
  struct Case {
    std::string failing;  // space-separated first Git arguments that fail
    std::string expected;
  };
  const Case cases[] = {
      {"symbolic-ref status", "symbolic-ref"},
      {"symbolic-ref --verify --abbrev-ref status", "symbolic-ref"},
      {"--verify --abbrev-ref status", "--verify"},
      {"--abbrev-ref status", "--abbrev-ref"},
      {"status", "status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    test::TempDir bin;
    // A command fails with its own name on standard error; the earlier in the order, the later
    // it fails.
    auto program = test::write_script(bin, "git",
                                       "key=$4; [ \"$4\" = rev-parse ] && key=$5\n"
                                       "case \" " + c.failing + " \" in *\" $key \"*)\n"
                                       "  case $key in symbolic-ref) sleep 0.3 ;; --verify) sleep 0.2 ;;"
                                       " --abbrev-ref) sleep 0.1 ;; esac\n"
                                       "  echo \"$key\" >&2; exit 2 ;;\n"
                                       "esac\n"
                                       "exec git \"$@\"\n");
    auto failed = failure(repo.path(), running(program));
    EXPECT_EQ(failed.kind, LoadFailureKind::Command);
    EXPECT_EQ(failed.message, "Git exited unsuccessfully (Some(2)): " + c.expected);
  }
}

// A Git that runs the real one and writes the subcommand of each call to `record` in `bin`.
std::filesystem::path recording_git(const test::TempDir& bin) {
  return test::write_script(bin, "git",
                            "echo \"$4\" >> " + test::shell_quote((bin / "record").native()) + "\nexec git \"$@\"\n");
}

// The subcommands `recording_git` wrote, sorted.
std::vector<std::string> recorded(const test::TempDir& bin) {
  std::vector<std::string> calls;
  std::istringstream lines(bin.read("record"));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  std::ranges::sort(calls);
  return calls;
}

TrustLookup trusting(bool trusted) {
  return [trusted](const std::filesystem::path&) { return RepositoryTrust{.trusted = trusted, .path = {}}; };
}

// After a change that touched paths only, the load keeps the location, HEAD and the upstream, and
// while the repository stays untrusted what it held back: the status runs at once, with no
// discovery command and no configuration listing before it, and still holds back the monitor hook.
// An index that held no submodule is not listed again when no change of these paths can bring one
// in. A repository no longer trusted has its configuration listed again.
TEST(RepositoryLoad, AfterAChangeOfPathsOnlyTheStatusIsReadAgain) {
  struct Case {
    const char* what;
    bool trusted_before;
    bool trusted_now;
    std::vector<std::string> commands;
  } cases[] = {
      {"trusted", true, true, {"status"}},
      {"untrusted", false, false, {"status"}},
      {"trusted since", false, true, {"status"}},
      {"no longer trusted", true, false, {"config", "ls-files", "status"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::GitRepo repo;
    repo.commit_file("a", "1\n", "one");
    test::TempDir bin;
    const auto hook = marking_hook(bin);
    repo.sh("git config core.fsmonitor " + test::shell_quote(hook.native()));
    auto before = load_context(repo.path(), DiscoveryGeneration{3}, model::discovery_settings(),
                               platform::CancelToken{}, trusting(c.trusted_before));
    ASSERT_TRUE(before) << before.error().display();
    const auto& context = std::get<RepositoryLoad::Ready>(before->value).context;
    repo.dir().write("a", "2\n");
    repo.git("add a");
    std::filesystem::remove(bin / "hook-ran");

    auto after = load_context(repo.path(), DiscoveryGeneration{4}, running(recording_git(bin)), platform::CancelToken{},
                              trusting(c.trusted_now), {}, {}, context.get(), false);
    ASSERT_TRUE(after) << after.error().display();
    const auto& reloaded = *std::get<RepositoryLoad::Ready>(after->value).context;
    EXPECT_EQ(recorded(bin), c.commands);
    EXPECT_EQ(reloaded.discovery, context->discovery);
    EXPECT_EQ(reloaded.generation, DiscoveryGeneration{4});
    EXPECT_EQ(reloaded.status_map.at("a").index_code, ChangeCode::Modified);
    EXPECT_EQ(reloaded.trusted, c.trusted_now);
    if (!c.trusted_now) {
      EXPECT_EQ(reloaded.held_back.fsmonitor, hook.native());
      EXPECT_FALSE(std::filesystem::exists(bin / "hook-ran"));
    } else {
      EXPECT_TRUE(reloaded.held_back.empty());
    }
  }
}

// In an index that held no submodule, a change of paths can put one by staging a repository inside
// the working tree (the status before it showed one), or by unstaging, which restores entries of
// HEAD: here a submodule's staged deletion, which a status outside the submodules does not show.
// The load after it lists the index again, finds the submodule and holds back what its own
// configuration names; its monitor hook never runs.
TEST(RepositoryLoad, AfterAChangeTheIndexIsListedAgainWhereASubmoduleCanHaveComeIn) {
  test::GitRepo source;
  source.commit_file("f", "1\n", "one");
  struct Case {
    const char* what;
    std::string before;  // shell commands in the superproject, before the load the change is made on
    std::string change;
    bool restored_head;
  } cases[] = {
      {"a repository inside the working tree staged", "git init -q inner && cd inner && echo 1 > f && git add f && "
                                                      "git commit -qm one",
       "git add inner 2>/dev/null", false},
      {"a submodule's deletion unstaged",
       add_submodule(source, "inner") + " && git commit -qm inner && git rm -q --cached inner && rm -rf inner",
       "git restore --staged inner && git -c protocol.file.allow=always submodule -q update inner", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::GitRepo super;
    super.commit_file("top", "1\n", "top");
    super.sh(c.before);
    test::TempDir bin;
    const auto hook = marking_hook(bin);
    const auto context = ready(super.path());
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->held_back.index_has_submodule);

    super.sh(c.change + " && git -C inner config core.fsmonitor " + test::shell_quote(hook.native()) +
             " && echo 2 > inner/f");
    auto after = load_context(super.path(), DiscoveryGeneration{4}, running(recording_git(bin)),
                              platform::CancelToken{}, trusting(false), {}, {}, context.get(), c.restored_head);
    ASSERT_TRUE(after) << after.error().display();
    const auto& reloaded = *std::get<RepositoryLoad::Ready>(after->value).context;
    EXPECT_TRUE(std::ranges::count(recorded(bin), "ls-files") > 0);
    EXPECT_TRUE(reloaded.held_back.index_has_submodule);
    ASSERT_EQ(reloaded.held_back.submodules.size(), 1U);
    EXPECT_EQ(reloaded.held_back.submodules[0].fsmonitor, hook.native());
    EXPECT_FALSE(std::filesystem::exists(bin / "hook-ran"));
  }
}

// A change may stage a repository inside the working tree as a submodule: the load after it still
// looks into the submodules, and holds back what the new one's own configuration names as well as
// what the older one's does, each once.
TEST(RepositoryLoad, ASubmoduleStagedByAChangeIsHeldBack) {
  test::GitRepo source;
  source.commit_file("f", "1\n", "one");
  test::GitRepo super;
  super.commit_file("top", "1\n", "top");
  super.sh(add_submodule(source, "mod") + " && git commit -qm mod");
  test::TempDir bin;
  const auto hook = marking_hook(bin);
  super.sh("git config -f .git/modules/mod/config core.fsmonitor " + test::shell_quote(hook.native()));
  const auto before = ready(super.path());
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(before->held_back.submodules.size(), 1U);

  super.sh(
      "git init -q inner && cd inner && echo 1 > f && git add f && git commit -qm one && git config core.fsmonitor " +
      test::shell_quote(hook.native()) +
      " && cd .. && git add inner 2>/dev/null && echo 2 > inner/f && echo 2 > mod/f");
  std::filesystem::remove(bin / "hook-ran");
  auto after = load_context(super.path(), DiscoveryGeneration{4}, model::discovery_settings(), platform::CancelToken{},
                            trusting(false), {}, {}, before.get());
  ASSERT_TRUE(after) << after.error().display();
  const auto& reloaded = *std::get<RepositoryLoad::Ready>(after->value).context;
  std::vector<std::pair<std::string, std::optional<std::string>>> held;
  for (const auto& submodule : reloaded.held_back.submodules) held.emplace_back(submodule.path, submodule.fsmonitor);
  EXPECT_EQ(held, (decltype(held){{"inner", hook.native()}, {"mod", hook.native()}}));
  EXPECT_TRUE(reloaded.status_map.contains(git::RepoPath("inner")));
  EXPECT_FALSE(std::filesystem::exists(bin / "hook-ran"));
}

}  // namespace
}  // namespace ovix::model
