/*
 * Puts executable programs on disk for tests and watches processes by id. The process checks read
 * the kernel's /proc, so they need Linux. The waiting functions poll with a short sleep until
 * their condition holds or a steady-clock deadline passes.
 */
#include "support/fake_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/process.hpp"

namespace ovix::test {

std::filesystem::path write_executable(const TempDir& dir, const std::string& name, const std::string& content) {
  dir.write(name, content);
  auto path = dir / name;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::filesystem::path write_script(const TempDir& dir, const std::string& name, const std::string& body) {
  return write_executable(dir, name, "#!/bin/sh\n" + body);
}

std::string real_git() {
  // The shell ends the path with a line feed, which would split a script line the path is pasted
  // into, so it is stripped below. With no git in PATH the result is empty.
  std::string found = sh(std::filesystem::current_path(), "command -v git");
  while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) found.pop_back();
  return found;
}

bool process_alive(int pid) {
  // Read with plain calls: a process that ends between the open and the read fails the read
  // (ESRCH), which a stream would throw out of.
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return false;
  const std::string stat(buffer, static_cast<std::size_t>(got));
  // The program name stands in parentheses and may itself hold ')' or spaces, so the search runs
  // from the end. In "42 (a) b) S 1" the last ')' is at index 8 and the state letter at index 10.
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

std::vector<int> survivors(const std::vector<int>& pids, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    std::vector<int> alive;
    for (int pid : pids) {
      if (process_alive(pid)) alive.push_back(pid);
    }
    // The ids are tested before the deadline, so a limit of zero still makes one full pass.
    if (alive.empty() || std::chrono::steady_clock::now() >= end) return alive;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<int> read_pids(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<int> pids;
  int pid;
  while (in >> pid) pids.push_back(pid);
  return pids;
}

bool wait_for_line(const std::filesystem::path& file, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // A file without the final line feed may still be in the middle of being written, so it is
    // read afresh in the next round.
    if (!text.empty() && text.back() == '\n') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace ovix::test
