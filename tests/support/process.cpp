/*
 * Runs child programs to completion with their three standard streams on pipes, and builds the
 * shell helpers on top of that. `capture` makes the pipes, spawns the child, closes the child's
 * ends in this process and hands the remaining ends to `drain`; it reaps the child only after both
 * outputs have reached end of file. `sh` goes through `capture` and turns a non-zero status into a
 * test failure.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ovix::test {

namespace {

// Serves all three pipes from one poll loop, because a child blocked on a full output pipe would
// stop reading its input while this side blocked writing it. Takes over the descriptors: each is
// closed here and then set to -1, and the loop ends when all three are -1.
void drain(int out_fd, int err_fd, int in_fd, const std::string& input, Captured& result) {
  size_t written = 0;
  // Closed at once, so that a child reading standard input sees its end instead of waiting.
  if (in_fd >= 0 && input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  char buf[65536];
  while (out_fd >= 0 || err_fd >= 0 || in_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_fd >= 0) { out_i = n; fds[n++] = {out_fd, POLLIN, 0}; }
    if (err_fd >= 0) { err_i = n; fds[n++] = {err_fd, POLLIN, 0}; }
    if (in_fd >= 0) { in_i = n; fds[n++] = {in_fd, POLLOUT, 0}; }
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    auto read_into = [&](int& fd, int idx, std::string& sink) {
      // Any event counts, not only POLLIN: a hang-up is also followed by a read, whose 0 marks the
      // end of the stream.
      if (idx < 0 || fds[idx].revents == 0) return;
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got > 0) {
        sink.append(buf, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
      }
    };
    read_into(out_fd, out_i, result.out);
    read_into(err_fd, err_i, result.err);
    if (in_i >= 0 && fds[in_i].revents != 0) {
      ssize_t put = ::write(in_fd, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      // A failed write, such as EPIPE from a child that stopped reading, counts as all input sent;
      // output is still collected.
      if (put < 0 && errno != EINTR) written = input.size();
      if (written >= input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
}

}  // namespace

Captured capture(const std::vector<std::string>& argv, const std::optional<std::filesystem::path>& cwd,
                 const std::string& input) {
  int out[2], err[2], in[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn rather than fork: a sanitizer build's test process maps a lot of memory, and
  // copying its page tables for every Git a fixture runs cost more than the tests themselves.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies on 0, 1 and 2 survive exec while the O_CLOEXEC originals do not, so the child keeps
  // no write end of its own input open.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // An ignored signal stays ignored across exec, and this process ignores SIGPIPE after its first
  // successful spawn; the child gets the default back.
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    Captured failed;
    // As a shell reports them: 127 for a program not found, 126 for one that cannot run.
    failed.exit_code = spawned == ENOENT ? 127 : 126;
    failed.err = std::string("cannot run ") + argv.front() + ": " + std::strerror(spawned);
    return failed;
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  Captured result;
  ::signal(SIGPIPE, SIG_IGN);
  drain(out[0], err[0], in[1], input, result);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // `exit_code` stays -1 here, which `sh` also treats as a failure.
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string shell_quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added and the quoting reopened: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string sh(const std::filesystem::path& cwd, const std::string& script) {
  Captured r = capture({"/bin/sh", "-c", script}, cwd);
  if (r.exit_code != 0) {
    ADD_FAILURE() << "shell step failed (" << r.exit_code << "): " << script << "\n" << r.err;
  }
  return r.out;
}

std::filesystem::path tool(const std::string& name) { return std::filesystem::path(OVIX_TOOLS_DIR) / name; }

std::filesystem::path ovix_binary() { return std::filesystem::path(OVIX_BINARY); }

}  // namespace ovix::test
