// The terminal hand-off's readers and verdicts, with pipes, a writer in memory and real Git.
#include "git/remote/interactive_sync.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/fake_program.hpp"
#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/scoped_env.hpp"

namespace ovix::git::remote {
namespace {

using repository::HeadState;
using test::GitRepo;
using test::LocalRemote;
using test::rev_parse;

class MemoryWriter final : public DiagnosticWriter {
 public:
  explicit MemoryWriter(bool fail = false) : fail_(fail) {}
  bool write(std::string_view bytes) override {
    if (fail_) return false;
    written += bytes;
    return true;
  }
  bool flush() override { return !fail_; }
  std::string written;

 private:
  bool fail_;
};

// Feeds `input` through a pipe from another thread (it may exceed the pipe's buffer).
std::expected<CapturedStream, platform::IoError> relay(const std::string& input, DiagnosticWriter& writer,
                                                       std::size_t limit = kKeptDiagnostics) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::thread feeder([&, fd = fds[1]] {
    std::string_view rest = input;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
  });
  auto result = relay_git_diagnostics(platform::Fd(fds[0]), writer, limit);
  feeder.join();
  return result;
}

TEST(InteractiveRelay, RedactsTokensAndNeutralisesControls) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string input;
    std::string written;
  } cases[] = {
      {"x https://u:p@h/r?q y\n", "x https://h/r y\n"},
      {"\x1b]52;c;SGVsbG8=\x07", fffd + "]52;c;SGVsbG8=" + fffd},
      {"tab\tcr\rff\x0c" "del\x7f", "tab\tcr\rff" + fffd + "del" + fffd},
      {"c1 \xC2\x9B" "31m", "c1 " + fffd + "31m"},
      {"\"https://a:b@h/x\"<y>[z]`{w}", "\"https://h/x\"<y>[z]`{w}"},
      {"bad \xff utf8", "bad " + fffd + " utf8"},
  };
  for (const auto& c : cases) {
    MemoryWriter writer;
    const auto kept = relay(c.input, writer);
    ASSERT_TRUE(kept.has_value()) << c.input;
    EXPECT_EQ(writer.written, c.written) << c.input;
    EXPECT_EQ(kept->bytes, c.written) << c.input;
    EXPECT_FALSE(kept->truncated) << c.input;
  }
}

TEST(InteractiveRelay, LimitsTokensAndTheKeptCopy) {
  MemoryWriter whole;
  const std::string longest(kLongestDiagnosticToken, 'a');
  auto kept = relay(longest + "\n", whole);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(whole.written, longest + "\n");
  EXPECT_FALSE(kept->truncated);

  MemoryWriter over;
  kept = relay("x " + longest + "b y", over);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(over.written, "x " + std::string(kOversizedTokenMarker) + " y");
  EXPECT_TRUE(kept->truncated);

  // The terminal gets everything; the copy keeps the limit.
  std::string many;
  while (many.size() < 70000) many += "word ";
  MemoryWriter all;
  kept = relay(many, all);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(all.written, many);
  EXPECT_EQ(kept->bytes, many.substr(0, kKeptDiagnostics));
  EXPECT_TRUE(kept->truncated);

  // A writer that fails: the pipe is still read to its end (the feeder finishes), then the error.
  MemoryWriter failing(true);
  const auto failed = relay(many, failing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), kRelayWriteFailed);
}

TEST(InteractiveRelay, CaptureKeepsTheLimitAndReadsOn) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread feeder([fd = fds[1]] {
    const std::string block(100000, 'p');
    for (int i = 0; i < 3; ++i) (void)::write(fd, block.data(), block.size());
    ::close(fd);
  });
  const auto captured = capture_porcelain(platform::Fd(fds[0]), 150000);
  feeder.join();
  ASSERT_TRUE(captured.has_value());
  EXPECT_EQ(captured->bytes.size(), 150000u);
  EXPECT_TRUE(captured->truncated);
}

SyncRequest fetch_request(const GitRepo& repo) {
  return *SyncRequest::fetch(1, repo.path(), repo.path(), 1,
                             HeadState{HeadState::Branch{"main", rev_parse(repo, "HEAD")}}, "origin");
}

SyncRequest push_request(const GitRepo& repo) {
  return *SyncRequest::push(1, repo.path(), repo.path(), 1,
                            HeadState{HeadState::Branch{"main", rev_parse(repo, "HEAD")}},
                            PushTarget{"origin", "refs/heads/main", std::nullopt, false});
}

TEST(InteractiveVerdict, FetchOrPullFailuresKeepTheRelayedWords) {
  GitRepo repo;
  repo.commit_file("a", "a\n", "a");
  const auto request = fetch_request(repo);
  const auto silent = std::get<SyncOutcome>(finish_interactive_synchronization(request, false, 128, "", false));
  EXPECT_EQ(silent.failure_kind, GitFailureKind{GitFailureKind::Command{}});
  EXPECT_EQ(silent.message, "interactive Git exited unsuccessfully (Some(128)); no success was recorded");
  EXPECT_TRUE(silent.local_state_may_have_changed);
  EXPECT_FALSE(silent.outcome_uncertain);
  const auto blank = std::get<SyncOutcome>(finish_interactive_synchronization(request, false, 1, " \n\t", true));
  EXPECT_EQ(blank.message, "");
  EXPECT_TRUE(blank.diagnostics_truncated);
  const auto worded = std::get<SyncOutcome>(
      finish_interactive_synchronization(request, false, 128, "\nfatal: https://u:p@h/r gone\n", false));
  EXPECT_EQ(worded.message, "fatal: https://h/r gone");
  EXPECT_TRUE(std::holds_alternative<SyncSuccess>(finish_interactive_synchronization(request, true, 0, "x", false)));
}

TEST(InteractiveHandOff, RunsGitAndJudgesItAsTheWorkerDoes) {
  LocalRemote remote;
  GitRepo a;
  GitRepo b;
  remote.add_clone(a, "origin", remote.path(), true);
  remote.add_clone(b, "origin", remote.path(), false);
  b.commit_file("b.txt", "b\n", "from b");
  b.sh("git push -q origin main");

  // A fetch without prompts needed succeeds and moves the tracking ref.
  ASSERT_TRUE(std::holds_alternative<SyncSuccess>(run_interactive_synchronization(fetch_request(a))));
  EXPECT_EQ(rev_parse(a, "refs/remotes/origin/main"), rev_parse(b, "HEAD"));

  // A push behind the remote is rejected exactly as the worker path rejects it.
  a.commit_file("a.txt", "a\n", "from a");
  const auto rejected = std::get<SyncOutcome>(run_interactive_synchronization(push_request(a)));
  EXPECT_EQ(rejected.failure_kind.debug_text(), "RejectedPush(NonFastForward)");
  EXPECT_EQ(rejected.exit_code, 1);

  // HEAD moved after planning: refused before Git runs.
  const auto planned = push_request(a);
  a.sh("git commit -q --allow-empty -m moved");
  EXPECT_EQ(std::get<SyncOutcome>(run_interactive_synchronization(planned)).failure_kind,
            GitFailureKind{GitFailureKind::StaleRequest{}});
}

TEST(InteractiveHandOff, PorcelainOverTheLimitCannotBeConfirmed) {
  GitRepo repo;
  repo.commit_file("a", "a\n", "a");
  repo.sh("git remote add origin /nonexistent");
  const std::string real_git = test::sh(repo.path(), "command -v git");
  test::TempDir bin;
  test::write_script(bin, "git",
                     "case \" $* \" in *' push '*) head -c 3000000 /dev/zero | tr '\\0' x; exit 0;; esac\n"
                     "exec " + real_git.substr(0, real_git.find('\n')) + " \"$@\"\n");
  test::ScopedEnv path("PATH", bin.path().string() + ":" + ::getenv("PATH"));
  const auto o = std::get<SyncOutcome>(run_interactive_synchronization(push_request(repo)));
  EXPECT_EQ(o.failure_kind, GitFailureKind{GitFailureKind::OutputLimit{}});
  EXPECT_EQ(o.message,
            "interactive push output exceeded the 2097152 byte limit; the remote outcome could not be confirmed");
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_TRUE(o.local_state_may_have_changed);
  EXPECT_TRUE(o.outcome_uncertain);
}

}  // namespace
}  // namespace ovix::git::remote
