// The probe's synchronisation planning and progress subcommands as a reviewer uses them.
#include <gtest/gtest.h>

#include "support/git_repo.hpp"
#include "support/process.hpp"

namespace ovix::test {
namespace {

Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), tool("ovix-git-probe").string());
  return capture(args);
}

std::string lines(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += item + "\n";
  return out;
}

TEST(SyncProbe, PlansPrintTheRequestAndItsCommandLine) {
  GitRepo repo;
  const std::string head = repo.commit_file("a.txt", "a\n", "one");
  const std::string root = repo.path().string();
  const std::string x(40, 'e');
  const std::vector<std::string> prefix{"arg=--no-optional-locks", "arg=-C", "arg=" + root};
  auto with_prefix = [&](std::vector<std::string> head_lines, std::vector<std::string> args) {
    head_lines.insert(head_lines.end(), prefix.begin(), prefix.end());
    head_lines.insert(head_lines.end(), args.begin(), args.end());
    return lines(head_lines);
  };
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"force-with-lease", root, "origin", "refs/heads/main", "--expected-oid", x, "--set-upstream", "--dry-run"},
       with_prefix({"kind=force-with-lease", "remote=origin", "branch=main", "source_ref=refs/heads/main",
                    "remote_ref=refs/heads/main", "expected_oid=" + x, "set_upstream=true"},
                   {"arg=push", "arg=--porcelain", "arg=--set-upstream", "arg=--force-with-lease=refs/heads/main:" + x,
                    "arg=--", "arg=origin", "arg=refs/heads/main:refs/heads/main"})},
      {{"push", root, "origin", "refs/heads/main", "--dry-run"},
       with_prefix({"kind=push", "remote=origin", "branch=main", "source_ref=refs/heads/main",
                    "remote_ref=refs/heads/main", "expected_oid=-", "set_upstream=false"},
                   {"arg=push", "arg=--porcelain", "arg=--", "arg=origin", "arg=" + head + ":refs/heads/main"})},
      {{"fetch", root, "origin", "--dry-run"},
       with_prefix({"kind=fetch", "remote=origin", "branch=-", "source_ref=-", "remote_ref=-", "expected_oid=-",
                    "set_upstream=false"},
                   {"arg=fetch", "arg=--progress", "arg=--", "arg=origin"})},
      {{"push", root, "origin", "main", "--dry-run"}, "refused=remote destination ref is not a full Git ref\n"},
      {{"force-with-lease", root, "origin", "refs/heads/main", "--dry-run"},
       "refused=force-with-lease requires an explicit expected remote object ID\n"},
  };
  for (const auto& c : cases) {
    auto r = probe(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // Without --dry-run the plan runs: there is no remote "origin" here.
  const auto ran = probe({"push", root, "origin", "refs/heads/main"});
  EXPECT_EQ(ran.exit_code, 1) << ran.out;
  EXPECT_TRUE(ran.out.contains("result=failure\nfailure_kind=UncertainOutcome\n")) << ran.out;

  repo.sh("git checkout -q --detach");
  EXPECT_EQ(probe({"push", root, "origin", "refs/heads/main", "--dry-run"}).out,
            "refused=the current HEAD is detached; synchronization requires a named branch\n");
}

TEST(SyncProbe, PullPlansFromTheConfiguredUpstream) {
  GitRepo remote("--bare");
  GitRepo repo;
  const std::string head = repo.commit_file("a.txt", "a\n", "one");
  repo.sh("git remote add up " + remote.path().string() + " && git push -q -u up main:base");
  auto r = probe({"pull", repo.path().string(), "--dry-run"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            lines({"kind=pull", "remote=up", "branch=main", "source_ref=refs/heads/main", "remote_ref=refs/heads/base",
                   "expected_oid=" + head, "set_upstream=false", "arg=--no-optional-locks", "arg=-C",
                   "arg=" + repo.path().string(), "arg=-c", "arg=core.editor=true", "arg=pull", "arg=--no-edit",
                   "arg=--", "arg=up", "arg=refs/heads/base"}));
}

TEST(SyncProbe, ProgressReportsAFileInChunks) {
  TempDir dir;
  dir.write("stderr",
            "remote: Counting objects:  50% (1/2)   \rremote: Counting objects: 100% (2/2)   \r"
            "remote: Counting objects: 100% (2/2), done.\nReceiving objects: 7\nResolving deltas: 3%");
  for (const char* chunk : {"1", "7", "16384"}) {
    auto r = probe({"progress", (dir / "stderr").string(), "--chunk", chunk});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, lines({"progress=Counting objects 50% (1/2)", "phase=Counting objects", "percent=50", "current=1",
                            "total=2", "progress=Counting objects 100% (2/2)", "phase=Counting objects", "percent=100",
                            "current=2", "total=2", "progress=Resolving deltas 3%", "phase=Resolving deltas",
                            "percent=3", "current=-", "total=-"}))
        << chunk;
  }
}

TEST(SyncProbe, RunsAFetchAndReadsSavedPushOutput) {
  GitRepo remote("--bare");
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  repo.sh("git remote add origin " + shell_quote("file://" + remote.path().string()) + " && git push -q origin main");
  const auto fetched = probe({"fetch", repo.path().string(), "origin"});
  EXPECT_EQ(fetched.exit_code, 0) << fetched.err;
  EXPECT_EQ(fetched.out, "progress=starting Git\nprogress=finalizing synchronization\nresult=success\n");

  TempDir dir;
  dir.write("unknown", "To /r.git\n?\trefs/heads/main:refs/heads/main\tx\n");
  dir.write("same", "=\trefs/heads/main:refs/heads/main\t[up to date]\n");
  dir.write("err", "error: https://u:pw@h.invalid/r\n");
  const auto malformed = probe({"push-porcelain", (dir.path() / "unknown").string(), "--exit", "0"});
  EXPECT_EQ(malformed.exit_code, 1);
  EXPECT_EQ(malformed.out, lines({"result=failure", "failure_kind=InvalidData",
                                  "message=Git returned malformed push porcelain: update flag was unknown",
                                  "exit=Some(0)", "diagnostics_truncated=false", "local_state_may_have_changed=true",
                                  "outcome_uncertain=true", "diagnostics="}));
  const auto uncertain = probe({"push-porcelain", (dir.path() / "same").string(), "--exit", "1", "--stderr",
                                (dir.path() / "err").string()});
  EXPECT_TRUE(uncertain.out.starts_with("result=failure\nfailure_kind=UncertainOutcome\n")) << uncertain.out;
  EXPECT_TRUE(uncertain.out.ends_with("diagnostics=error: https://h.invalid/r\\n\n")) << uncertain.out;
  EXPECT_EQ(probe({"push-porcelain", (dir.path() / "same").string(), "--exit", "0"}).out,
            lines({"result=success", "push_update== refs/heads/main:refs/heads/main [up to date]",
                   "destination_url=-"}));
}

}  // namespace
}  // namespace ovix::test
