// The release ovix in a pseudo-terminal at 120x40 on a repository of a few hundred files: one key
// that changes the screen per iteration (Tab and BackTab in turn), timed until the frame it causes
// has arrived. Once with a Git whose every `status` hangs (a discovery runs throughout) and once
// with Git answering at once: the held run must not be slower than the free one beyond noise, and
// both stay far below the 100 ms tick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratch_repository.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const ovix::bench::ScratchRepository& repository() {
  static const ovix::bench::ScratchRepository repo(
      "shell-latency",
      "git init -q -b main && git config user.name b && git config user.email b@example.com && "
      "mkdir -p src && for i in $(seq 1 300); do echo $i > src/f$i.txt; done && git add -A && "
      "git commit -qm init && for i in $(seq 1 20); do echo x >> src/f$i.txt; done && "
      "mkdir bin && cfg=$(pwd)/config.toml && touch \"$cfg\" && "
      "printf '#!/bin/sh\\ncase \" $* \" in *\" status \"*) exec sleep 600;; esac\\nexec %s \"$@\"\\n' "
      "\"$(command -v git)\" > bin/git && chmod +x bin/git");
  return repo;
}

fs::path ovix_binary() { return fs::read_symlink("/proc/self/exe").parent_path() / "ovix"; }

// Everything the program writes until it has been quiet for `quiet`; the instant of its last byte.
Clock::time_point read_until_quiet(int fd, std::chrono::milliseconds quiet, std::string& out) {
  Clock::time_point last = Clock::now();
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return last;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return last;
    last = Clock::now();
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

void BM_KeyToFrame(benchmark::State& state) {
  const bool held = state.range(0) == 1;
  const auto& repo = repository();
  const fs::path program = ovix_binary();
  if (!fs::exists(program)) {
    state.SkipWithError("ovix is not built next to the benchmark");
    return;
  }
  winsize size{40, 120, 0, 0};
  int master = -1;
  pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    state.SkipWithError("forkpty failed");
    return;
  }
  if (child == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("OVIX_CONFIG", (repo.path() / "config.toml").c_str(), 1);
    if (held) {
      const std::string path = (repo.path() / "bin").native() + ":" + std::getenv("PATH");
      ::setenv("PATH", path.c_str(), 1);
    }
    ::execl(program.c_str(), program.c_str(), repo.path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string screen;
  // Start-up, the first frame and, without the hold, the whole load.
  read_until_quiet(master, std::chrono::milliseconds(1500), screen);
  if (screen.find("Quit") == std::string::npos) state.SkipWithError("no first frame");
  bool forward = true;
  for (auto _ : state) {
    const char* key = forward ? "\t" : "\x1b[Z";
    forward = !forward;
    std::string frame;
    const auto sent = Clock::now();
    if (::write(master, key, std::char_traits<char>::length(key)) < 0) {
      state.SkipWithError("write failed");
      break;
    }
    const auto arrived = read_until_quiet(master, std::chrono::milliseconds(30), frame);
    if (frame.empty()) {
      state.SkipWithError("the key drew no frame");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(arrived - sent).count());
  }
  if (::write(master, "q", 1) < 0) state.SkipWithError("write failed");
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::close(master);
}
BENCHMARK(BM_KeyToFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("status_held")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace
