// The probe's job subcommand: one load job through a real slot and channel, its answer field by
// field; cancelled before its first command, and throwing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::probe {
namespace {

// The probe's `job` with `args`, its environment changed by NAME=VALUE `environment` entries.
test::Captured probe(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
  // env takes the leading NAME=VALUE entries as settings and the first other argument as the
  // program, so the entries must come before the tool. They reach the child process alone, not
  // this test's own environment.
  std::vector<std::string> argv = {"/usr/bin/env"};
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.push_back(test::tool("ovix-git-probe").string());
  argv.push_back("job");
  argv.insert(argv.end(), args.begin(), args.end());
  return test::capture(argv);
}

TEST(JobProbe, EachKindAnswersThroughItsSlot) {
  test::GitRepo repo("-b main");
  const std::string id = repo.commit_file("a.txt", "a\n", "init");
  // The stash needs a changed file, hence the appended line. It adds two commits, the stash and
  // its saved index, so history counts three with init.
  repo.sh("git tag v1 && echo b >> a.txt && git stash -q && git remote add origin https://u:p@example.com/r.git");
  const std::string path = repo.path().string();
  test::TempDir outside;
  // out is the entire expected output, so the order of the lines is checked too. The refs job
  // answers in two halves, each with its own outcome and request_id, since either could fail
  // alone.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // The root, then what discovery found, come first, while the status is still read.
      {{"discovery", path},
       "located=" + std::filesystem::canonical(repo.path()).string() + "\ndiscovered=" +
           std::filesystem::canonical(repo.path()).string() + "\noutcome=ok\nload=ready\nrequest_id=7\n"},
      {{"discovery", outside.path().string()}, "outcome=ok\nload=not-repository\nrequest_id=7\n"},
      // The stash's two commits are part of the history.
      {{"history", path},
       "outcome=ok\ncommits=3\noffset=0\nmore=false\nsubject=WIP on main: " + id.substr(0, 7) +
           " init\nsubject=index on main: " + id.substr(0, 7) + " init\nsubject=init\nrequest_id=7\n"},
      {{"history", path, "--offset", "2"}, "outcome=ok\ncommits=1\noffset=2\nmore=false\nsubject=init\nrequest_id=7\n"},
      {{"details", path, "--commit", id}, "commit=" + id + "\noutcome=ok\nid=" + id + "\nparents=0\nrequest_id=7\n"},
      {{"files", path, "--commit", id}, "commit=" + id + "\noutcome=ok\nfiles=1\npath=a.txt\nrequest_id=7\n"},
      {{"refs", path},
       "half=refs\noutcome=ok\nbranches=1\ntags=1\nrequest_id=7\nhalf=stashes\noutcome=ok\nstashes=1\nrequest_id=7\n"},
      {{"remotes", path}, "outcome=ok\nremotes=1\nremote=origin\nrequest_id=7\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    auto run = probe(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  // An offset that is not a number is a usage error with exit code 2; no job answer is expected.
  auto bad = probe({"history", path, "--commit", "HEAD", "--offset", "x"});
  EXPECT_EQ(bad.exit_code, 2);
}

TEST(JobProbe, CancelledBeforeItsFirstCommandAJobAnswersWithoutStartingGit) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  test::TempDir bin;
  // Leaves a record of every start and then fails, so the existence of the file tells whether this
  // Git ran at all.
  test::write_script(bin, "git", "echo \"$*\" >> " + (bin / "record").string() + "\nexit 1\n");
  // The script's directory goes first, so a lookup of git finds the script, while the rest of PATH
  // still serves other programs.
  const std::string path_env = "PATH=" + bin.path().string() + ":" + std::getenv("PATH");
  auto refs = probe({"refs", repo.path().string(), "--cancel-before"}, {path_env});
  EXPECT_EQ(refs.exit_code, 0) << refs.err;
  // Each half still gets its answer, so nobody waiting for one is left without it. The exit code
  // is 0 because the job answered, even though the answer is a failure.
  EXPECT_EQ(refs.out,
            "half=refs\noutcome=failure\nfailure_kind=Cancelled\nmessage=Git command was cancelled\nrequest_id=7\n"
            "half=stashes\noutcome=failure\nfailure_kind=Cancelled\nmessage=Git command was cancelled\nrequest_id=7\n");
  auto history = probe({"history", repo.path().string(), "--cancel-before"}, {path_env});
  EXPECT_NE(history.out.find("failure_kind=Cancelled\n"), std::string::npos) << history.out;
  // Checked before the run below, which does create the record.
  EXPECT_FALSE(std::filesystem::exists(bin / "record"));

  // Not cancelled, the same Git is started, here also named by --program.
  auto failing = probe({"history", repo.path().string(), "--program", (bin / "git").string()});
  // Here the script is started and exits 1, so the failure is Command rather than Cancelled. The
  // record now exists, which proves that its absence above meant something.
  EXPECT_EQ(failing.exit_code, 0) << failing.err;
  EXPECT_NE(failing.out.find("outcome=failure\nfailure_kind=Command\n"), std::string::npos) << failing.out;
  EXPECT_TRUE(std::filesystem::exists(bin / "record"));
}

TEST(JobProbe, AJobThatThrowsStillAnswers) {
#ifndef OVIX_FAULT_HOOKS
  // GTEST_SKIP returns from the test, so without the hooks nothing below runs, though it is still
  // compiled.
  GTEST_SKIP() << "built without the fault hooks";
#endif
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  // The fault names the job kind after the colon, matching the history job started here.
  auto run = probe({"history", repo.path().string()}, {"OVIX_FAULT=job-throw:history"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The exception's text ends up behind "background job failed: " in an ordinary failure answer,
  // with the request_id still attached and exit code 0.
  EXPECT_EQ(run.out,
            "outcome=failure\nfailure_kind=Command\nmessage=background job failed: injected fault\nrequest_id=7\n");
}

}  // namespace
}  // namespace ovix::probe
