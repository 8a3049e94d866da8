#include "git/command/runner.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "git/command/child_environment.hpp"
#include "git/command/repository_policy.hpp"
#include "platform/child_process.hpp"
#include "platform/environment.hpp"
#include "platform/io_poll.hpp"
#include "platform/large_blocks.hpp"
#include "platform/process_registry.hpp"
#include "platform/program_lookup.hpp"

namespace ovix::git::command {

namespace {

// Whether `code` is one of `accepted` (membership only).
bool exit_code_accepted(std::span<const std::int32_t> accepted, std::int32_t code);

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;
using Result = std::expected<GitOutput, GitProcessError>;

constexpr std::size_t kReadSize = 16384;
constexpr nanoseconds kPollInterval = std::chrono::milliseconds(10);
// After the group is killed the pipes normally close at once. A descendant that left the group
// (an SSH connection-sharing master, say) can hold them open for as long as it lives; we give
// it this long, then take what is buffered and stop reading.
constexpr nanoseconds kExitGrace = std::chrono::milliseconds(200);
constexpr std::size_t kChunkCapacity = 16;
// The largest buffer an unprivileged process can give a pipe on Linux (fs.pipe-max-size).
constexpr std::size_t kMaxPipeBuffer = 1024 * 1024;
// Output beyond this much is read into room advised for huge pages (see Capture::grow).
constexpr std::size_t kStraightToHugePages = 256 * 1024;
constexpr std::size_t kLongOutputRoom = 4 * platform::kHugePage;

GitProcessError error(GitProcessError::Value value) { return GitProcessError{std::move(value)}; }

// One output pipe and what has been captured from it: at most `limit` bytes are kept, the rest
// is read and dropped so that Git never blocks on a full pipe.
struct Capture {
  platform::Fd* pipe;
  std::size_t limit;
  std::string bytes;
  bool truncated = false;
  std::optional<platform::IoError> error;

  Capture(platform::Fd* p, std::size_t l) : pipe(p), limit(l) { bytes.reserve(std::min(limit, kReadSize)); }

  bool open() const { return pipe->is_open(); }

  void append(std::string_view chunk) {
    std::size_t room = limit - std::min(limit, bytes.size());
    const std::string_view kept = chunk.substr(0, std::min(room, chunk.size()));
    if (bytes.size() + kept.size() > bytes.capacity()) grow(bytes.size() + kept.size());
    bytes.append(kept);
    if (room < chunk.size()) truncated = true;
  }

  // Twice the room (within the limit). Past a few pipe-fuls it goes straight to room for several
  // huge pages, advised for them: a long output then lands in a few huge pages instead of being
  // copied through ever larger blocks filled 4 KiB at a time. Only the pages written are backed;
  // whoever keeps the output shrinks it to its size (see GitOutput).
  void grow(std::size_t needed) {
    std::size_t room = std::max(needed, 2 * bytes.capacity());
    // A string's block holds one byte more than its capacity, for the terminating NUL.
    if (room > kStraightToHugePages) room = std::max(room, kLongOutputRoom - 1);
    std::string bigger;
    bigger.reserve(std::min(room, std::max(needed, limit)));
    if (bigger.capacity() > kStraightToHugePages) platform::advise_huge_pages(bigger.data(), bigger.capacity() + 1);
    bigger.append(bytes);
    bytes = std::move(bigger);
  }
};

class Run {
 public:
  Run(platform::ChildProcess child, const GitSettings& settings, const GitCommand& command, const ProgressSink* sink)
      : child_(std::move(child)),
        command_(command),
        sink_(sink),
        out_(&child_.stdout_pipe(), command.stdout_limit_override.value_or(settings.stdout_limit)),
        err_(&child_.stderr_pipe(), settings.stderr_limit),
        input_(command.stdin_bytes) {
    if (input_ && input_->empty()) child_.stdin_pipe().reset();
  }

  Result execute(const GitSettings& settings, const platform::CancelToken& cancel) {
    const Clock::time_point start = Clock::now();
    std::optional<platform::ExitStatus> status;
    while (true) {
      nanoseconds left = settings.timeout - (Clock::now() - start);
      if (auto failed = pump(std::clamp(left, nanoseconds(0), kPollInterval), true)) {
        child_.kill_group();
        return std::unexpected(error(GitProcessError::Wait{std::move(*failed)}));
      }
      deliver_chunks();
      if (cancel.is_cancelled()) return terminate(GitProcessError::Cancelled{});
      if (Clock::now() - start >= settings.timeout) return terminate(GitProcessError::TimedOut{settings.timeout});
      auto exited = child_.try_wait();
      if (!exited) {
        child_.kill_group();
        return std::unexpected(error(GitProcessError::Wait{std::move(exited.error())}));
      }
      if (*exited) {
        status = **exited;
        break;
      }
    }
    // Git has ended; whatever it started in its group goes with it, so the pipes can close.
    child_.kill_group();
    finish_streams();
    (void)child_.wait();
    return outcome(*status);
  }

 private:
  bool writing() { return child_.stdin_pipe().is_open(); }

  // Waits up to `wait` for the pipes (and the child's exit), then reads and writes once where
  // ready. Returns a failure of the wait itself.
  std::optional<platform::IoError> pump(nanoseconds wait, bool watch_exit) {
    std::array<platform::PollItem, 4> items;
    items[0] = {out_.pipe->get(), platform::IoWait::Read};
    items[1] = {err_.pipe->get(), platform::IoWait::Read};
    items[2] = {child_.stdin_pipe().get(), platform::IoWait::Write};
    items[3] = {watch_exit ? child_.exit_fd() : -1, platform::IoWait::Read};
    if (auto polled = platform::poll_io(items, wait); !polled) return polled.error();
    // Standard output is taken as far as the pipe holds, so a child printing a long output waits
    // on us as little as it can; standard error a read at a time, as progress.
    if (items[0].ready) {
      for (std::size_t taken = 0; taken < kMaxPipeBuffer / kReadSize && read_once(out_, false); ++taken) {
      }
    }
    if (items[1].ready) read_once(err_, sink_ != nullptr);
    if (items[2].ready) write_once();
    return std::nullopt;
  }

  // Returns false when nothing was available.
  bool read_once(Capture& capture, bool forward) {
    std::array<char, kReadSize> buffer;
    auto got = platform::read_some(capture.pipe->get(), buffer);
    if (!got) {
      // A failed stream is not read further; its captured bytes no longer count.
      capture.error = std::move(got.error());
      capture.pipe->reset();
      return false;
    }
    if (!*got) return false;
    if (**got == 0) {
      capture.pipe->reset();
      return false;
    }
    std::string_view chunk(buffer.data(), **got);
    if (forward && chunks_.size() < kChunkCapacity) chunks_.emplace_back(chunk);
    capture.append(chunk);
    return true;
  }

  void write_once() {
    std::string_view rest = std::string_view(*input_).substr(written_);
    auto put = platform::write_some(child_.stdin_pipe().get(), rest);
    if (!put) {
      write_error_ = std::move(put.error());
      child_.stdin_pipe().reset();
      return;
    }
    written_ += *put;
    if (written_ == input_->size()) child_.stdin_pipe().reset();  // end of file for Git
  }

  void deliver_chunks() {
    if (sink_ == nullptr) return;
    while (!chunks_.empty()) {
      std::string chunk = std::move(chunks_.front());
      chunks_.pop_front();
      (*sink_)(chunk);
    }
  }

  // After the exit: read both streams to their end, within the grace period.
  void finish_streams() {
    const Clock::time_point grace_end = Clock::now() + kExitGrace;
    while (out_.open() || err_.open() || writing()) {
      nanoseconds left = grace_end - Clock::now();
      if (left <= nanoseconds(0)) break;
      if (pump(std::min(left, kPollInterval), false)) break;
      deliver_chunks();
    }
    // Something outside the group still holds a pipe: keep what is already buffered. A pipe holds
    // at most kMaxPipeBuffer bytes, so reading that much takes what was there without letting a
    // writer that never stops keep us here.
    for (Capture* capture : {&out_, &err_}) {
      for (std::size_t taken = 0; taken < kMaxPipeBuffer / kReadSize && capture->open() &&
                                  read_once(*capture, capture == &err_ && sink_ != nullptr);
           ++taken) {
      }
      capture->pipe->reset();
    }
    deliver_chunks();
    if (writing()) {
      write_error_ = platform::IoError::other("Git exited before reading all of its standard input");
      child_.stdin_pipe().reset();
    }
  }

  // Cancelled or out of time: Git is asked to end first, so that it removes its lock and
  // temporary files, and killed only if it does not. Its output is still read meanwhile (and no
  // longer delivered): a write to a full pipe would hold it up, one to a closed pipe kill it
  // before it cleans up.
  Result terminate(GitProcessError::Value why) {
    child_.stdin_pipe().reset();
    child_.end_group(platform::kEndGrace, [this](std::chrono::milliseconds wait) {
      (void)pump(wait, true);
      chunks_.clear();
    });
    out_.pipe->reset();
    err_.pipe->reset();
    (void)child_.wait();
    return std::unexpected(error(std::move(why)));
  }

  Result outcome(const platform::ExitStatus& status) {
    if (out_.error) return std::unexpected(error(GitProcessError::Read{GitStream::Stdout, std::move(*out_.error)}));
    if (err_.error) return std::unexpected(error(GitProcessError::Read{GitStream::Stderr, std::move(*err_.error)}));
    if (out_.truncated && !command_.allow_stdout_truncation) {
      return std::unexpected(error(GitProcessError::OutputLimit{GitStream::Stdout, out_.limit}));
    }
    if (err_.truncated && !command_.allow_stderr_truncation) {
      return std::unexpected(error(GitProcessError::OutputLimit{GitStream::Stderr, err_.limit}));
    }
    if (!status.code || !exit_code_accepted(command_.accepted_exit_codes, *status.code)) {
      return std::unexpected(error(GitProcessError::Exited{std::move(err_.bytes), status.code, err_.truncated}));
    }
    if (write_error_) return std::unexpected(error(GitProcessError::WriteStdin{std::move(*write_error_)}));
    return GitOutput{std::move(out_.bytes), std::move(err_.bytes), *status.code, out_.truncated, err_.truncated};
  }

  platform::ChildProcess child_;
  const GitCommand& command_;
  const ProgressSink* sink_;
  Capture out_;
  Capture err_;
  std::shared_ptr<const std::string> input_;
  std::size_t written_ = 0;
  std::optional<platform::IoError> write_error_;
  std::deque<std::string> chunks_;
};

Result run_impl(const GitSettings& settings, const GitCommand& command, const platform::CancelToken& cancel,
                const ProgressSink* sink) {
  if (cancel.is_cancelled()) return std::unexpected(error(GitProcessError::Cancelled{}));

  auto executable = platform::find_program(settings.program);
  if (!executable) return std::unexpected(error(GitProcessError::Spawn{std::move(executable.error())}));

  platform::EnvironmentChanges environment;
  std::vector<std::string_view> base = platform::current_environment();
  configure_environment(environment, false, base);
  add_command_settings(environment, command, settings.config);

  platform::SpawnRequest request;
  request.executable = std::move(*executable);
  request.argv.reserve(command.args.size() + 1);
  request.argv.push_back(settings.program);
  request.argv.insert(request.argv.end(), command.args.begin(), command.args.end());
  request.environment = environment.apply(base);
  request.stdin_pipe = command.stdin_bytes != nullptr;

  auto child = platform::ChildProcess::spawn(request);
  if (!child) {
    // Without its own session the child could not be supervised as a group.
    platform::SpawnError& failed = child.error();
    if (failed.step == platform::SpawnError::Step::Isolate) {
      return std::unexpected(error(GitProcessError::ProcessTree{failed.error.display()}));
    }
    return std::unexpected(error(GitProcessError::Spawn{std::move(failed.error)}));
  }
  Run run(std::move(*child), settings, command, sink);
  return run.execute(settings, cancel);
}

}  // namespace

Result run(const GitSettings& settings, const GitCommand& command, const platform::CancelToken& cancel) {
  return run_impl(settings, command, cancel, nullptr);
}

Result run_with_progress(const GitSettings& settings, const GitCommand& command, const platform::CancelToken& cancel,
                         const ProgressSink& sink) {
  return run_impl(settings, command, cancel, &sink);
}

namespace {

bool exit_code_accepted(std::span<const std::int32_t> accepted, std::int32_t code) {
  return std::find(accepted.begin(), accepted.end(), code) != accepted.end();
}

}  // namespace

}  // namespace ovix::git::command
