// The runner's handling of output, exit codes and standard input, against small fake programs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "git/command/fake_git.hpp"
#include "git/command/runner.hpp"

namespace ovix::git::command {
namespace {

using ovix::test::TempDir;
using ovix::test::write_script;
using test::settings_for;

class RunnerOutput : public ::testing::Test {
 protected:
  TempDir dir;
};

// GitCommand puts --no-optional-locks, -C and the folder before the caller's arguments, so the
// caller's first argument reaches the script as $4.
TEST_F(RunnerOutput, LimitsAndTruncation) {
  // $4 bytes to standard output, $5 to standard error, then exit $6.
  auto fake = write_script(dir, "git", "head -c \"$4\" /dev/zero; head -c \"$5\" /dev/zero >&2; exit \"$6\"\n");
  // Limits are inclusive: 100 bytes pass a limit of 100 and 101 do not. An unset override leaves
  // the setting in force, and a set one replaces it in either direction: 200 lets 150 bytes
  // through, 50 refuses 60. Where truncation is allowed, output is cut to the limit and flagged
  // instead of failing the run.
  struct Case {
    const char* name;
    std::size_t out, err;
    int exit;
    std::size_t stdout_limit, stderr_limit;
    std::optional<std::size_t> override_limit;
    bool allow_out, allow_err;
    std::string error;  // empty: success
    std::size_t kept_out = 0, kept_err = 0;
    bool truncated_out = false, truncated_err = false;
  } cases[] = {
      {"exactly the limit", 100, 0, 0, 100, 10, {}, false, false, "", 100, 0, false, false},
      {"one byte more", 101, 0, 0, 100, 10, {}, false, false, "Git standard output exceeded the 100 byte limit"},
      {"one byte more, allowed", 101, 0, 0, 100, 10, {}, true, false, "", 100, 0, true, false},
      {"override above the setting", 150, 0, 0, 100, 10, 200, false, false, "", 150, 0, false, false},
      {"override below the setting", 60, 0, 0, 100, 10, 50, false, false,
       "Git standard output exceeded the 50 byte limit"},
      {"zero standard-error limit", 0, 1, 0, 100, 0, {}, false, false, "Git standard error exceeded the 0 byte limit"},
      {"zero standard-error limit, allowed", 0, 1, 0, 100, 0, {}, false, true, "", 0, 0, false, true},
      {"stderr exactly its limit", 0, 10, 0, 100, 10, {}, false, false, "", 0, 10, false, false},
      {"overflow beats a failed exit", 101, 0, 1, 100, 10, {}, false, false,
       "Git standard output exceeded the 100 byte limit"},
      {"standard output reported first", 101, 11, 0, 100, 10, {}, false, false,
       "Git standard output exceeded the 100 byte limit"},
      {"many reads past the limit", 3 << 20, 200 << 10, 0, 1 << 20, 1000, {}, true, true, "", 1 << 20, 1000, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GitSettings settings = settings_for(fake);
    settings.stdout_limit = c.stdout_limit;
    settings.stderr_limit = c.stderr_limit;
    GitCommand command = GitCommand::make(dir.path(), {std::to_string(c.out), std::to_string(c.err), std::to_string(c.exit)});
    command.stdout_limit_override = c.override_limit;
    command.allow_stdout_truncation = c.allow_out;
    command.allow_stderr_truncation = c.allow_err;
    auto result = run(settings, command, platform::CancelToken{});
    if (!c.error.empty()) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().kind(), GitProcessError::Kind::OutputLimit);
      EXPECT_EQ(result.error().display(), c.error);
      continue;
    }
    ASSERT_TRUE(result) << result.error().display();
    // The script copies from /dev/zero, so comparing with a string of NUL bytes checks content and
    // length together.
    EXPECT_EQ(result->stdout_bytes, std::string(c.kept_out, '\0'));
    EXPECT_EQ(result->stderr_bytes.size(), c.kept_err);
    EXPECT_EQ(result->stdout_truncated, c.truncated_out);
    EXPECT_EQ(result->stderr_truncated, c.truncated_err);
  }
}

TEST_F(RunnerOutput, HugeOutputAgainstATinyLimitIsDrainedToTheEnd) {
  // The script writes done after head has ended, so receiving it shows that the child was neither
  // left blocked on a full pipe nor stopped early, although 16 of the 200,000,000 bytes are kept.
  auto fake = write_script(dir, "git", "head -c 200000000 /dev/zero; echo done >&2\n");
  GitSettings settings = settings_for(fake);
  settings.stdout_limit = 16;
  GitCommand command = GitCommand::make(dir.path(), {"log"});
  command.allow_stdout_truncation = true;
  auto result = run(settings, command, platform::CancelToken{});
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->stdout_bytes.size(), 16u);
  EXPECT_TRUE(result->stdout_truncated);
  EXPECT_EQ(result->stderr_bytes, "done\n");
}

TEST_F(RunnerOutput, ExitCodesAndSignals) {
  // The message is printed first, so each case has standard error to capture. With kill, the shell
  // ends itself by a signal and leaves no exit code, which shows as None; for other arguments the
  // test is false and the script goes on to exit.
  auto fake = write_script(dir, "git",
                           "printf '  boom \\n' >&2\n"
                           "[ \"$4\" = kill ] && kill -KILL $$\n"
                           "exit \"$4\"\n");
  struct Case {
    const char* arg;
    // Zero gets no special treatment: exit code 0 is a failure when the list is {128} or empty.
    std::vector<std::int32_t> accepted;
    std::string error;  // empty: success with exit code `code`
    std::int32_t code;
  } cases[] = {
      {"1", {0}, "Git exited unsuccessfully (Some(1)): boom", 0},
      {"kill", {0}, "Git exited unsuccessfully (None): boom", 0},
      {"128", {0, 128}, "", 128},
      {"1", {0, 1, 128}, "", 1},
      {"0", {128}, "Git exited unsuccessfully (Some(0)): boom", 0},
      {"0", {}, "Git exited unsuccessfully (Some(0)): boom", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arg) + " / " + std::to_string(c.accepted.size()));
    auto command = GitCommand::make(dir.path(), {c.arg}).with_accepted_exit_codes(c.accepted);
    auto result = run(settings_for(fake), command, platform::CancelToken{});
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().display();
      EXPECT_EQ(result->exit_code, c.code);
      EXPECT_EQ(result->stderr_bytes, "  boom \n");
      continue;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), c.error);
    const auto& exited = std::get<GitProcessError::Exited>(result.error().value);
    EXPECT_EQ(exited.stderr_bytes, "  boom \n");  // kept whole for callers that inspect it
    EXPECT_FALSE(exited.stderr_truncated);
  }
}

TEST_F(RunnerOutput, StandardInputRoundTrips) {
  auto fake = write_script(dir, "git", "exec cat\n");
  // 5 MiB is more than a pipe normally holds, and cat writes while it reads, so the runner has to
  // feed input and collect output at the same time or both processes would block.
  std::string big(5 << 20, '\0');
  // The pattern repeats every 251 bytes, out of step with buffers sized in powers of two, so a
  // lost or swapped block changes the result.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
  GitSettings settings = settings_for(fake);
  // settings_for allows 1 MiB of output, too little for the 5 MiB that comes back.
  settings.stdout_limit = 8 << 20;
  for (const std::string& input : {big, std::string("one line\n"), std::string()}) {
    SCOPED_TRACE(input.size());
    auto result = run(settings, GitCommand::make(dir.path(), {"x"}).with_stdin(input), platform::CancelToken{});
    ASSERT_TRUE(result) << result.error().display();
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
    EXPECT_TRUE(result->stdout_bytes == input);
  }
  // Without standard input the child reads the null device instead of waiting on ours.
  auto result = run(settings, GitCommand::make(dir.path(), {"x"}), platform::CancelToken{});
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->stdout_bytes, "");
}

TEST_F(RunnerOutput, GitThatStopsReadingItsInput) {
  auto fake = write_script(dir, "git", "exec 0<&-\nprintf 'closed\\n' >&2\nexit \"$4\"\n");
  // The script closes its input without reading, so this much data cannot all be written and the
  // write ends in a broken pipe. A short input could fit in the pipe before the close and be
  // written without error.
  std::string input(5 << 20, 'x');
  auto ok = run(settings_for(fake), GitCommand::make(dir.path(), {"0"}).with_stdin(input), platform::CancelToken{});
  // Exit code 0 is accepted, yet the run still fails because the input was not taken in full.
  ASSERT_FALSE(ok);
  EXPECT_EQ(ok.error().display(), "could not write Git standard input: Broken pipe (os error 32)");
  // An unaccepted exit code wins over the write failure.
  auto failed = run(settings_for(fake), GitCommand::make(dir.path(), {"3"}).with_stdin(input), platform::CancelToken{});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "Git exited unsuccessfully (Some(3)): closed");
}

TEST_F(RunnerOutput, ProgressSeesStandardErrorWhileCaptureKeepsAll) {
  auto fake = write_script(dir, "git", "head -c 2097152 /dev/urandom >&2; printf ok\n");
  GitSettings settings = settings_for(fake);
  // Twice the 2 MiB the script writes, so the capture stays complete and can be compared with what
  // the sink saw.
  settings.stderr_limit = 4 << 20;
  std::string seen;
  std::size_t calls = 0;
  bool bad_chunk = false;
  auto result = run_with_progress(settings, GitCommand::make(dir.path(), {"fetch"}), platform::CancelToken{},
                                  [&](std::string_view chunk) {
                                    ++calls;
                                    // Chunks must be non-empty and at most 16,384 bytes. The flag
                                    // gathers a breach from whichever call has one, and it is
                                    // checked once after the run.
                                    if (chunk.empty() || chunk.size() > 16384) bad_chunk = true;
                                    seen.append(chunk);
                                  });
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->stdout_bytes, "ok");
  ASSERT_EQ(result->stderr_bytes.size(), 2097152u);
  EXPECT_FALSE(bad_chunk);
  EXPECT_GT(calls, 0u);
  // The sink may miss chunks, but what it saw is in order and part of the capture.
  EXPECT_LE(seen.size(), result->stderr_bytes.size());
  // The data is random, so 16 equal bytes could hardly match by chance; they show that the sink
  // saw the output from its very start.
  EXPECT_EQ(result->stderr_bytes.substr(0, 16), seen.substr(0, 16));
}

TEST_F(RunnerOutput, ProgressChunksCountBytesPastTheLimit) {
  auto fake = write_script(dir, "git", "printf 'Receiving objects: 100%%\\r' >&2\n");
  GitSettings settings = settings_for(fake);
  // The capture stops after 4 bytes, "Rece", while the sink must still get all 24, including the
  // final carriage return. In the script, printf turns %% into a single percent sign.
  settings.stderr_limit = 4;
  GitCommand command = GitCommand::make(dir.path(), {"fetch"});
  command.allow_stderr_truncation = true;
  std::string seen;
  auto result = run_with_progress(settings, command, platform::CancelToken{}, [&](std::string_view c) { seen.append(c); });
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(seen, "Receiving objects: 100%\r");
  EXPECT_EQ(result->stderr_bytes, "Rece");
  EXPECT_TRUE(result->stderr_truncated);
}

}  // namespace
}  // namespace ovix::git::command
