// The real ovix in tmux pushing to real remotes: the destination chooser, a non-fast-forward
// rejection followed by force-with-lease behind its confirmation (a stale lease refused by the
// remote, then a lease that holds), and the retries that hand the terminal to Git for credentials
// or a host-key question.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/remote_servers.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using test::GitPids;
using test::press_until;
using test::TmuxOptions;
using test::TmuxSession;

TmuxOptions at(const test::GitRepo& repo, const GitPids& git) { return test::options_at(repo.path(), git); }

bool gone(const TmuxSession& t, const std::string& text) {
  return t.wait_until([&] { return t.screen().find(text) == std::string::npos; });
}

// Git's own prompt on the released terminal: ovix's dialog, which quotes the failed prompt in its
// message, is no longer drawn.
bool at_gits_prompt(const TmuxSession& t, const std::string& prompt) {
  return t.wait_until([&] {
    const std::string screen = t.screen();
    return screen.find(prompt) != std::string::npos && screen.find(" Synchronization failed ") == std::string::npos;
  });
}

TEST(PushInTmux, RejectedPushThenForceWithLease) {
  test::LocalRemote remote;
  test::GitRepo a("-b main");
  test::GitRepo b("-b main");
  remote.add_clone(a, "origin", remote.path(), true);
  remote.add_clone(b, "origin", remote.path(), false);
  a.sh("git branch -q -u origin/main");
  const std::string old_oid = test::rev_parse(a, "HEAD");

  GitPids git;
  TmuxSession t(at(a, git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  ASSERT_TRUE(press_until(t, "P", " Choose push destination ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Source: main @ " + old_oid.substr(0, 7))) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("▶ origin/main  [upstream]")) << t.screen();
  t.send_keys({"Escape"});
  ASSERT_TRUE(gone(t, " Choose push destination ")) << t.screen();

  // b moves the remote on; a commits on the old tip and, once reloaded, pushes.
  b.commit_file("b.txt", "b\n", "from b");
  b.sh("git push -q origin main");
  const std::string b_oid = test::rev_parse(b, "HEAD");
  const std::string a_oid = a.commit_file("a.txt", "a\n", "from a");
  t.send_keys({"r"});
  ASSERT_TRUE(press_until(t, "P", "Source: main @ " + a_oid.substr(0, 7))) << t.screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_screen(" Synchronization failed ")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("Failure: RejectedPush(NonFastForward)")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Expected remote OID: " + old_oid)) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("F Force with lease")) << t.screen();

  // The lease names the commit a last saw; the remote has moved since, so Git refuses it.
  t.send_keys({"F"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm remote history rewrite ")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] {
    const std::string screen = t.screen();
    return screen.find("Lease requires the remote ref to still equal") != std::string::npos &&
           screen.find(old_oid) != std::string::npos;
  })) << t.screen();
  t.send_keys({"y"});
  ASSERT_TRUE(t.wait_for_screen("Failure: RejectedPush(StaleLease)")) << t.screen();
  EXPECT_EQ(test::rev_parse(remote.bare(), "main"), b_oid);
  // Only a non-fast-forward rejection offers the lease again: no confirmation opens.
  t.send_keys({"F"});
  EXPECT_FALSE(t.wait_until([&] { return t.screen().find(" Confirm remote history rewrite ") != std::string::npos; },
                            std::chrono::milliseconds(1500)))
      << t.screen();

  // After a fetch the push is rejected again, now expecting b's commit, and the lease holds.
  t.send_keys({"f"});
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · fetch · origin")) << t.screen();
  ASSERT_TRUE(press_until(t, "P", " Choose push destination ")) << t.screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_screen("Failure: RejectedPush(NonFastForward)")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Expected remote OID: " + b_oid)) << t.screen();
  t.send_keys({"F"});
  ASSERT_TRUE(t.wait_until([&] {
    const std::string screen = t.screen();
    return screen.find("Lease requires the remote ref to still equal") != std::string::npos &&
           screen.find(b_oid) != std::string::npos;
  })) << t.screen();
  t.send_keys({"y"});
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · force push with explicit lease · origin")) << t.screen();
  EXPECT_EQ(test::rev_parse(remote.bare(), "main"), test::rev_parse(a, "HEAD"));
  test::quit_leaving_no_git(t, git);
}

TEST(PushInTmux, CredentialsAreTypedAtGitsPromptAfterTheHandOff) {
  test::LocalRemote remote;
  test::GitRepo a("-b main");
  remote.add_clone(a, "origin", remote.path(), true);
  a.sh("git remote remove origin");
  const std::filesystem::path bare = remote.bare().path();
  test::HttpGitServer server(bare.parent_path().string(), "alice", "s3cret");
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  a.sh("git remote add web " + test::shell_quote(server.url(bare.filename().string())));

  GitPids git;
  TmuxSession t(at(a, git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  ASSERT_TRUE(press_until(t, "f", "Failure: CredentialsRequired")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("I Credentials")) << t.screen();

  // The retry waits for the remotes reloaded after the failure (until then it is refused); then
  // Git has the terminal, and ovix's screen is gone while it asks.
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"I"});
  ASSERT_TRUE(at_gits_prompt(t, "Username for '" + origin + "':")) << t.screen();
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  t.send_keys({"-l", "alice"});
  t.send_keys({"Enter"});
  ASSERT_TRUE(at_gits_prompt(t, "Password for 'http://alice@127.0.0.1:")) << t.screen();
  t.send_keys({"-l", "s3cret"});
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · fetch · web")) << t.screen() << t.file("err");
  // Drawn again in full: nothing Git printed is left.
  EXPECT_TRUE(gone(t, "Username for")) << t.screen();
  EXPECT_EQ(t.screen().find("Password for"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("s3cret"), std::string::npos) << t.screen();
  EXPECT_EQ(t.raw_output().find("s3cret"), std::string::npos);
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
  EXPECT_EQ(test::rev_parse(a, "refs/remotes/web/main"), test::rev_parse(remote.bare(), "main"));

  // The interrupt key at Git's prompt ends Git, not ovix.
  ASSERT_TRUE(press_until(t, "f", "Failure: CredentialsRequired")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"I"});
  ASSERT_TRUE(at_gits_prompt(t, "Username for '" + origin + "':")) << t.screen();
  t.send_keys({"C-c"});
  ASSERT_TRUE(t.wait_for_screen("Failure: Command")) << t.screen() << t.file("err");
  EXPECT_TRUE(gone(t, "Username for")) << t.screen();
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
  test::quit_leaving_no_git(t, git);
}

TEST(PushInTmux, HostKeyQuestionIsAnsweredAfterTheHandOff) {
  test::LocalRemote remote;
  test::GitRepo a("-b main");
  remote.add_clone(a, "origin", remote.path(), true);
  a.sh("git remote remove origin");
  a.sh("git remote add far " + test::shell_quote("ssh://fakehost" + remote.path()));
  // First on PATH before the recording `git`, so ovix's Git finds it.
  test::FakeSsh ssh(test::FakeSsh::Mode::Hostkey);

  GitPids git;
  TmuxSession t(at(a, git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  ASSERT_TRUE(press_until(t, "f", "Failure: SshHostVerificationRequired")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("I Credentials")) << t.screen();

  // Now the host asks instead of refusing; only Git on the handed-over terminal can answer.
  ssh.set_mode(test::FakeSsh::Mode::Prompt);
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"I"});
  ASSERT_TRUE(at_gits_prompt(t, "Are you sure you want to continue connecting (yes/no/[fingerprint])?")) << t.screen();
  t.send_keys({"-l", "yes"});
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · fetch · far")) << t.screen() << t.file("err");
  EXPECT_TRUE(gone(t, "Are you sure")) << t.screen();
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
  EXPECT_EQ(test::rev_parse(a, "refs/remotes/far/main"), test::rev_parse(remote.bare(), "main"));
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
