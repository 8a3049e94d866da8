// The probe's operation subcommand on real merges, rebases, cherry-picks, reverts and bisects:
// the planned action runs only while the same operation still allows it, with the one command of
// its cell, and a continue never opens an editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "git_probe/editorless_probe.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"

namespace ovix::probe {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

test::Captured probe(Args args) { return editorless_probe(std::move(args)); }

// f differs between main and other, so each operation stops on a conflict in f; other has the
// one conflicting commit a rebase replays. main has three commits after the base for revert and
// bisect to work on.
void stop_in(test::GitRepo& repo, const std::string& operation, bool resolved) {
  repo.commit_file("f", "base\n", "base");
  repo.sh(
      "git checkout -qb other && printf other > f && git commit -qam other && git checkout -q main && "
      "printf main > f && git commit -qam main && printf main2 > f && git commit -qam main2 && "
      "printf g > g && git add g && git commit -qm g");
  const std::string start = operation == "merge"         ? "git merge -q other"
                            : operation == "rebase"      ? "git checkout -q other && git rebase -q main"
                            : operation == "cherry-pick" ? "git cherry-pick other"
                            : operation == "revert"      ? "git revert --no-edit HEAD~2"
                                                         : "git bisect start HEAD HEAD~3";
  repo.sh("(" + start + ") >/dev/null 2>&1 || true");
  if (resolved && operation != "bisect") repo.sh("printf resolved > f && git add f");
}

std::string marker(const std::string& operation) {
  if (operation == "merge") return "MERGE_HEAD";
  if (operation == "rebase") return "rebase-merge";
  if (operation == "cherry-pick") return "CHERRY_PICK_HEAD";
  if (operation == "revert") return "REVERT_HEAD";
  return "BISECT_START";
}

TEST(OperationProbe, EachCellRunsItsOneCommand) {
  struct Case {
    std::string operation;
    std::string action;
    Args command;  // after `--no-optional-locks -C REPO`
    bool still_in_progress;
  } cases[] = {
      {"merge", "continue", {"-c", "core.editor=true", "merge", "--continue"}, false},
      {"merge", "abort", {"merge", "--abort"}, false},
      {"rebase", "continue", {"-c", "core.editor=true", "rebase", "--continue"}, false},
      {"rebase", "abort", {"rebase", "--abort"}, false},
      {"rebase", "skip", {"rebase", "--skip"}, false},
      {"cherry-pick", "continue", {"-c", "core.editor=true", "cherry-pick", "--continue"}, false},
      {"cherry-pick", "abort", {"cherry-pick", "--abort"}, false},
      {"cherry-pick", "skip", {"cherry-pick", "--skip"}, false},
      {"revert", "continue", {"-c", "core.editor=true", "revert", "--continue"}, false},
      {"revert", "abort", {"revert", "--abort"}, false},
      {"revert", "skip", {"revert", "--skip"}, false},
      {"bisect", "abort", {"bisect", "reset"}, false},
      {"bisect", "skip", {"bisect", "skip"}, true},
  };
  for (const auto& c : cases) {
    const std::string label = c.operation + " " + c.action;
    test::GitRepo repo;
    stop_in(repo, c.operation, c.action == "continue");
    ASSERT_TRUE(fs::exists(repo.path() / ".git" / marker(c.operation))) << label;
    test::RecordingGit git;
    auto out = probe({"operation", c.action, repo.path().string(), "--program", git.program()});
    EXPECT_EQ(out.exit_code, 0) << label << "\n" << out.out << out.err;
    EXPECT_EQ(run_part(out), "stage=0 verifying exact scope\nstage=3 applying mutation\nresult=success\n") << label;
    Args expected{"--no-optional-locks", "-C", repo.path().string()};
    expected.insert(expected.end(), c.command.begin(), c.command.end());
    EXPECT_EQ(git.calls(), std::vector<Args>{expected}) << label;
    EXPECT_EQ(fs::exists(repo.path() / ".git" / marker(c.operation)), c.still_in_progress) << label;
  }
}

TEST(OperationProbe, RebaseContinueAndWhatStopsIt) {
  test::GitRepo repo;
  stop_in(repo, "rebase", false);
  const std::string r = repo.path().string();
  // Unresolved, the loaded state does not offer continue.
  auto early = probe({"operation", "continue", r});
  EXPECT_EQ(early.exit_code, 1);
  EXPECT_EQ(early.out, "refused=Continue is not valid while Rebase is in progress\n");

  repo.sh("printf resolved > f && git add f");
  // The conflict comes back after planning: Git refuses, and may have changed something.
  auto back = probe({"operation", "continue", r, "--between", "git checkout -m -- f"});
  EXPECT_EQ(back.exit_code, 1);
  const std::string tail = run_part(back);
  EXPECT_TRUE(
      tail.starts_with("stage=0 verifying exact scope\nstage=3 applying mutation\nresult=failure\n"
                       "class=Command\n"))
      << tail;
  EXPECT_NE(tail.find("\nexit=Some(1)\nmay_have_changed=true\n"), std::string::npos) << tail;

  // The rebase ended between planning and running: stale, nothing run.
  repo.sh("printf resolved > f && git add f");
  test::RecordingGit git;
  auto gone = probe({"operation", "continue", r, "--between", "git rebase --abort", "--program", git.program()});
  EXPECT_EQ(run_part(gone),
            "stage=0 verifying exact scope\nresult=failure\nclass=StaleIdentityCheck\nmessage=repository operation "
            "state or available actions changed; refresh required\nexit=None\nmay_have_changed=false\n"
            "diagnostics_truncated=false\ndiagnostics=\n");
  EXPECT_TRUE(git.calls().empty());

  // Another operation of the same repository in its place is no better.
  test::GitRepo swapped;
  stop_in(swapped, "cherry-pick", false);
  auto other = probe({"operation", "abort", swapped.path().string(), "--between",
                      "git cherry-pick --abort && (git merge -q other >/dev/null 2>&1 || true)"});
  EXPECT_NE(other.out.find("class=StaleIdentityCheck\n"), std::string::npos) << other.out;
  EXPECT_TRUE(fs::exists(swapped.path() / ".git" / "MERGE_HEAD"));

  repo.sh("(git rebase -q main >/dev/null 2>&1 || true) && printf resolved > f && git add f");
  auto done = probe({"operation", "continue", r});
  EXPECT_EQ(done.exit_code, 0) << done.out << done.err;
  EXPECT_FALSE(fs::exists(repo.path() / ".git" / "rebase-merge"));
  EXPECT_EQ(repo.git("log -2 --format=%s"), "other\ng\n");
  EXPECT_EQ(repo.git("symbolic-ref --short HEAD"), "other\n");
}

TEST(OperationProbe, RefusalsAndUsage) {
  test::GitRepo repo;
  stop_in(repo, "merge", false);
  EXPECT_EQ(probe({"operation", "skip", repo.path().string()}).out,
            "refused=Skip is not valid while Merge is in progress\n");
  test::GitRepo calm;
  calm.commit_file("a", "1\n", "one");
  EXPECT_EQ(probe({"operation", "abort", calm.path().string()}).out, "error: no operation in progress\n");
  EXPECT_EQ(probe({"operation", "pause", calm.path().string()}).exit_code, 2);
  EXPECT_EQ(probe({"operation", "abort"}).exit_code, 2);
}

// Hooks may print far more than the standard-error limit; a commit Git made stays a success, and
// a failing one says its diagnostics were cut.
TEST(OperationProbe, ChattyHooksDoNotTurnCommitsIntoFailures) {
  const std::string flood = "head -c 20000 /dev/zero | tr '\\0' x >&2";
  for (const std::string status : {"0", "1"}) {
    struct Case {
      std::string name;
      Args args;
    } cases[] = {
        {"commit", {"commit", "--message", "m"}},   {"amend", {"commit", "--amend", "--message", "m"}},
        {"merge", {"operation", "continue"}},       {"rebase", {"operation", "continue"}},
        {"cherry-pick", {"operation", "continue"}}, {"revert", {"operation", "continue"}},
    };
    for (auto& c : cases) {
      const std::string label = c.name + " exit " + status;
      test::GitRepo repo;
      if (c.args[0] == "commit") {
        repo.commit_file("a", "1\n", "one");
        repo.sh("printf 2 > a && git add a");
      } else {
        stop_in(repo, c.name, true);
      }
      const std::string before = repo.git("rev-parse HEAD");
      // Not every continue runs every hook; each of these runs at least one of the two.
      for (const char* name : {"pre-commit", "prepare-commit-msg"}) {
        repo.sh(std::string("printf '%s\\n' '#!/bin/sh' ") + test::shell_quote(flood + "; exit " + status) +
                " > .git/hooks/" + name + " && chmod +x .git/hooks/" + name);
      }
      c.args.insert(c.args.begin() + (c.args[0] == "commit" ? 1 : 2), repo.path().string());
      auto out = probe(c.args);
      if (status == "0") {
        EXPECT_EQ(out.exit_code, 0) << label << "\n" << out.out.substr(0, 400);
        EXPECT_TRUE(out.out.ends_with("result=success\n")) << label;
        EXPECT_NE(repo.git("rev-parse HEAD"), before) << label;
      } else {
        EXPECT_EQ(out.exit_code, 1) << label;
        EXPECT_NE(out.out.find("\nclass=Command\n"), std::string::npos) << label << out.out.substr(0, 400);
        EXPECT_NE(out.out.find("\nmay_have_changed=true\ndiagnostics_truncated=true\n"), std::string::npos) << label;
      }
    }
  }
}

}  // namespace
}  // namespace ovix::probe
