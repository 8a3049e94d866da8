// The real ovix in tmux on repositories that would have Git run their programs while they are only
// looked at: through the status Git runs in a submodule a commit adds, and through the fetch of
// the objects a partial clone lacks. Nothing runs before the repository is trusted.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxSession;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A program that appends a line to `marker` and fails, as a monitor hook that found nothing.
std::string planted(const test::TempDir& dir, const fs::path& marker) {
  dir.write("planted.sh", "#!/bin/sh\necho ran >> '" + marker.string() + "'\nexit 1\n");
  fs::permissions(dir.path() / "planted.sh", fs::perms::owner_all);
  return (dir.path() / "planted.sh").string();
}

// What the planted programs wrote to `marker` in `marks`: empty while none ran.
std::string marked(const test::TempDir& marks, const fs::path& marker) {
  return marks.read_if_present(marker.filename().string());
}

// The last commit adds a submodule: showing it, or its files, has Git look into the submodule's
// working tree, through the superproject's monitor hook.
TEST(UntrustedReadsInTmux, ACommitThatAddsASubmoduleRunsNoHookUntilTrusted) {
  test::TempDir marks;
  const fs::path marker = marks.path() / "fsm.log";
  test::GitRepo source("-b main");
  source.sh("git commit -q --allow-empty -m s");
  test::GitRepo repo("-b main");
  repo.sh("git commit -q --allow-empty -m a && git -c protocol.file.allow=always submodule add -q '" +
          source.path().string() + "' sub && git commit -qm 'add sub'");
  repo.sh("git config core.fsmonitor '" + planted(marks, marker) + "'");
  // The fixture shows the fault: the commit's details run the hook.
  repo.sh("git --no-optional-locks show --no-patch --format=%H HEAD >/dev/null");
  ASSERT_NE(marked(marks, marker), "");
  fs::remove(marker);

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 200;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED")) << t.screen() << t.file("err");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(marked(marks, marker), "") << "at start-up";
  t.send_keys({"2"});
  ASSERT_TRUE(t.wait_for_screen("add sub")) << t.screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_screen(".gitmodules")) << t.screen();
  t.send_keys({"j"});
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"j"});
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(marked(marks, marker), "") << t.screen();

  test::trust_when_asked(t);
  EXPECT_TRUE(t.wait_until([&] { return marked(marks, marker) != ""; })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  test::quit_leaving_no_git(t, git);
}

// Staging a repository that lies inside the working tree makes it a submodule, which the status
// after the change goes into: that status, and the reads after it, hold back the monitor hook the
// new submodule names. (The superproject's own hook is there to be held back from the reads; the
// change the user asked for runs with the repository's settings.)
TEST(UntrustedReadsInTmux, StagingARepositoryInsideTheWorkingTreeRunsNoHookOfIt) {
  test::TempDir marks;
  const test::TempDir super_marks;
  const fs::path marker = marks.path() / "fsm.log";
  test::GitRepo repo("-b main");
  repo.commit_file("top.txt", "1\n", "top");
  repo.sh("git config core.fsmonitor '" + planted(super_marks, super_marks.path() / "fsm.log") + "'");
  repo.sh("git init -q -b main inner && cd inner && echo 1 > f && git add f && git commit -qm one && "
          "git config core.fsmonitor '" + planted(marks, marker) + "' && echo 2 > f");
  // The fixture shows the fault: once staged, a status of the superproject runs the hook.
  repo.sh("git add inner 2>/dev/null && git --no-optional-locks status >/dev/null && "
          "git rm -q -f --cached inner");
  ASSERT_NE(marked(marks, marker), "");
  fs::remove(marker);

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 200;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_screen("inner")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("inner  [submodule]")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Subproject commit")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(marked(marks, marker), "") << t.screen();
  test::quit_leaving_no_git(t, git);
}

// A clone without the blobs of its older commits; its remote names a program, through the
// upload-pack setting or as an `ext::` transport, and the repository a monitor hook, so that it
// has something to trust.
class PartialCloneInTmux : public testing::TestWithParam<bool> {};

TEST_P(PartialCloneInTmux, FetchesNothingForAPreviewUntilTrusted) {
  test::TempDir marks;
  const fs::path marker = marks.path() / "marker";
  test::GitRepo server("-b main");
  for (const char* version : {"1", "2", "3"}) {
    server.commit_file("f.txt", std::string("v") + version + "\n", std::string("c") + version);
  }
  server.sh("git config uploadpack.allowFilter true && git config uploadpack.allowAnySHA1InWant true");
  const fs::path clone = marks.path() / "clone";
  server.sh("git clone -q --filter=blob:none --no-local 'file://" + server.path().string() + "' '" + clone.string() +
            "'");
  const std::string in_clone = "cd '" + clone.string() + "' && ";
  if (GetParam()) {
    server.sh(in_clone +
              "git config protocol.ext.allow always && git config remote.origin.url 'ext::sh -c echo% ran% >>% " +
              marker.string() + ";git-upload-pack% " + server.path().string() + "'");
  } else {
    server.sh(in_clone + "git config remote.origin.uploadpack 'echo ran >> " + marker.string() + "; git-upload-pack'");
  }
  server.sh(in_clone + "git config core.fsmonitor '" + planted(marks, marker) + "'");

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(clone, git);
  options.width = 250;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED")) << t.screen() << t.file("err");
  t.send_keys({"2"});
  EXPECT_TRUE(
      t.wait_for_screen("\"f.txt\" is not in this partial clone; trust the repository (t) to let Git fetch it."))
      << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(marked(marks, marker), "");
  EXPECT_FALSE(contains(t.screen(), "v2")) << t.screen();

  test::trust_when_asked(t);
  EXPECT_TRUE(t.wait_until([&] {
    const std::string screen = t.screen();
    return contains(screen, "v2") && contains(screen, "v3") && !contains(screen, "partial clone");
  })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  test::quit_leaving_no_git(t, git);
}

INSTANTIATE_TEST_SUITE_P(UploadPackOrExtTransport, PartialCloneInTmux, testing::Values(false, true));

}  // namespace
}  // namespace ovix::shell
