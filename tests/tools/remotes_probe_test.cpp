// The probe's remote subcommands as a reviewer uses them from the shell.
#include <gtest/gtest.h>

#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"

namespace ovix::test {
namespace {

Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), tool("ovix-git-probe").string());
  return capture(args);
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(RemotesProbe, ListsRedactedUrlsWithoutCredentials) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  repo.sh(
      "git remote add origin 'https://u:p@h/o.git?tok=1' && git remote add fork 'https://u:p@h/f.git' && "
      "git config remote.fork.pushurl 'https://u:p@h/p.git'");
  auto r = probe({"remotes", repo.path().string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "remote=fork\nfetch_url=https://h/f.git\npush_url=https://h/p.git\ncurrent_branch_oid=-\n"
            "remote=origin\nfetch_url=https://h/o.git\npush_url=https://h/o.git\ncurrent_branch_oid=-\n"
            "current_branch=main\nupstream=-\n");
  EXPECT_EQ(r.out.find("u:p"), std::string::npos);
  EXPECT_EQ(r.out.find("tok"), std::string::npos);
}

TEST(RemotesProbe, PrintsBranchesAndTheUpstreamWithItsCounts) {
  GitRepo remote("--bare");
  GitRepo repo;
  const std::string base = repo.commit_file("a.txt", "a\n", "base");
  repo.sh("git remote add origin " + remote.path().string() + " && git push -q -u origin main");
  repo.commit_file("b.txt", "b\n", "ahead");
  auto r = probe({"remotes", repo.path().string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "remote=origin\nfetch_url=" + remote.path().string() + "\npush_url=" + remote.path().string() +
                       "\ncurrent_branch_oid=" + base + "\nbranch=origin refs/heads/main " + base +
                       "\ncurrent_branch=main\nupstream=origin\nmerge_ref=refs/heads/main\n"
                       "tracking_ref=refs/remotes/origin/main\ntracking_oid=" +
                       base + "\nahead=1\nbehind=0\n");
  EXPECT_EQ(trimmed(repo.git("rev-list --left-right --count HEAD...@{upstream}")), "1\t0");

  repo.sh("git checkout -q --detach");
  r = probe({"remotes", repo.path().string()});
  EXPECT_NE(
      r.out.find("current_branch_oid=-\nbranch=origin refs/heads/main " + base + "\ncurrent_branch=-\nupstream=-\n"),
      std::string::npos)
      << r.out;
}

TEST(RemotesProbe, GitFailureIsRedacted) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  TempDir dir;
  auto fake = write_script(dir, "git",
                           "if [ \"$4\" = remote ]; then echo 'fatal: https://bob:hunter2@h/x?t=SECRET' >&2; exit 128; "
                           "fi\nexec git \"$@\"\n");
  auto r = probe({"remotes", repo.path().string(), "--program", fake.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "failure_kind=Command\nerror: Git exited unsuccessfully (Some(128)): fatal: https://h/x\n");
}

TEST(RemotesProbe, RedactAndRefspecSubcommands) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"redact", "url", "https://u:p@host:8443/r.git?tok=1#f"}, "https://host:8443/r.git\n"},
      {{"redact", "url", "ssh://git@host:22/r"}, "ssh://host:22/r\n"},
      {{"redact", "text", "fatal: unable to access 'https://u:p@h/r/': x"},
       "fatal: unable to access 'https://h/r/': x\n"},
      {{"redact", "text", "1://u:p@h\ttab"}, "1://u:p@h\\ttab\n"},
      {{"refspec", "refs/remotes/origin/feature/x", "+refs/heads/*:refs/remotes/origin/*"},
       "match=refs/heads/feature/x\n"},
      {{"refspec", "refs/remotes/origin/x", "refs/tags/*:refs/tags/*"}, "match=-\n"},
  };
  for (const auto& c : cases) {
    auto r = probe(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.exit_code, 0);
  }
  EXPECT_EQ(probe({"redact", "path", "x"}).exit_code, 2);
}

}  // namespace
}  // namespace ovix::test
