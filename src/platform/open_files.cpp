#include "platform/open_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/fd.hpp"
#include "platform/file_read.hpp"

namespace ovix::platform {

namespace {

namespace fs = std::filesystem;

// A process that ended while it was being looked at.
bool ended(int code) { return code == ENOENT || code == ESRCH; }

// What /proc/PID/status says of a process whose descriptors are hidden: whether it still runs
// (a zombie has closed every file) and under which user ids.
ProcessView hidden_process(const fs::path& process) {
  ProcessView view;
  view.kind = ProcessView::Kind::Hidden;
  auto status = read_file(process / "status");
  if (!status) {
    if (status.error().os_code && ended(*status.error().os_code)) view.kind = ProcessView::Kind::Ended;
    return view;
  }
  std::istringstream lines(*status);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("State:")) {
      const auto state = line.find_first_not_of(" \t", 6);
      if (state != std::string::npos && (line[state] == 'Z' || line[state] == 'X')) {
        view.kind = ProcessView::Kind::Ended;
        return view;
      }
    } else if (line.starts_with("Uid:")) {
      std::istringstream ids(line.substr(4));
      for (unsigned long id = 0; ids >> id;) view.users.push_back(static_cast<uid_t>(id));
    }
  }
  return view;
}

class SystemHolders final : public FileHolders {
 public:
  std::optional<bool> opened_elsewhere(const OpenFile& file) const override {
    // Non-blocking: a lease someone else holds on it makes the open fail instead of wait.
    Fd fd(::open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    struct stat facts {};
    if (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode) ||
        FileKey{facts.st_dev, facts.st_ino, facts.st_uid} != file.key)
      return std::nullopt;
    // The lease is dropped at once; an open that breaks it meanwhile would be announced with
    // SIGIO, which ends the process, so SIGURG (ignored unless asked for) announces it instead.
    if (::fcntl(fd.get(), F_SETSIG, SIGURG) != 0) return std::nullopt;
    if (::fcntl(fd.get(), F_SETLEASE, F_WRLCK) == 0) {
      ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
      return false;
    }
    if (errno == EAGAIN) return true;
    return std::nullopt;  // EACCES: another user's file; EINVAL: no leases on that file system
  }

  std::optional<std::vector<int>> processes() const override {
    std::vector<int> found;
    std::error_code ec;
    for (fs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
      const std::string name = process->path().filename().string();
      if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) continue;
      found.push_back(std::stoi(name));
    }
    if (ec) return std::nullopt;
    return found;
  }

  ProcessView process(int pid) const override {
    const fs::path process = fs::path("/proc") / std::to_string(pid);
    ProcessView view;
    view.kind = ProcessView::Kind::Listed;
    std::error_code ec;
    for (fs::directory_iterator fd(process / "fd", ec), end; !ec && fd != end; fd.increment(ec)) {
      struct stat target {};
      // stat follows the descriptor's link to the open file itself, renamed or not.
      if (::stat(fd->path().c_str(), &target) == 0) {
        view.files.push_back(FileKey{target.st_dev, target.st_ino, target.st_uid});
      } else if (errno != ENOENT) {  // ENOENT: that descriptor was closed meanwhile
        ec.assign(errno, std::generic_category());
        break;
      }
    }
    if (!ec) return view;
    if (ended(ec.value())) return ProcessView{};
    // Refused (another user's, or a process that may not be traced) or unreadable for any other
    // reason: its files stay unknown.
    return hidden_process(process);
  }
};

}  // namespace

const FileHolders& system_file_holders() {
  static const SystemHolders holders;
  return holders;
}

std::vector<bool> held_open(std::span<const OpenFile> files, const FileHolders& holders) {
  std::vector<bool> held(files.size(), false);
  std::vector<std::size_t> unanswered;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const auto elsewhere = holders.opened_elsewhere(files[i])) {
      held[i] = *elsewhere;
    } else {
      unanswered.push_back(i);
    }
  }
  if (unanswered.empty()) return held;
  const auto processes = holders.processes();
  // Without a complete listing nothing can be said to be free.
  if (!processes) {
    for (const std::size_t i : unanswered) held[i] = true;
    return held;
  }
  for (const int pid : *processes) {
    const ProcessView view = holders.process(pid);
    for (const std::size_t i : unanswered) {
      const FileKey& key = files[i].key;
      switch (view.kind) {
        case ProcessView::Kind::Listed:
          if (std::find(view.files.begin(), view.files.end(), key) != view.files.end()) held[i] = true;
          break;
        case ProcessView::Kind::Hidden:
          if (view.users.empty() || std::find(view.users.begin(), view.users.end(), key.owner) != view.users.end())
            held[i] = true;
          break;
        case ProcessView::Kind::Ended: break;
      }
    }
  }
  return held;
}

}  // namespace ovix::platform
