#include "platform/child_process_tree.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovix::platform {

namespace {

struct Run {
  int leader = 0;
  bool ending = false;  // its collection has begun: its orphans no longer wait for it
};

struct Tree {
  std::shared_mutex gate;  // shared while starting a child, exclusive while collecting
  std::mutex runs_mutex;
  std::vector<Run> runs;
  std::once_flag subreaper;
};

// Never destroyed: detached job threads may still finish runs while the process exits.
Tree& tree() {
  static Tree* instance = new Tree;
  return *instance;
}

// When a process started: clock ticks since boot, and within one tick the process id, which
// grows with every process made.
struct Birth {
  std::uint64_t ticks = 0;
  int pid = 0;
  auto operator<=>(const Birth&) const = default;
};

// What /proc/PID/stat tells about one process.
struct ProcessFacts {
  int group = 0;
  int session = 0;
  Birth birth;
};

// A small /proc file (they report a size of 0, so it is read to its end).
std::string read_proc(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

template <typename T>
bool parse_number(std::string_view text, T& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<ProcessFacts> facts_of(int pid) {
  std::string stat = read_proc("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold blanks and parentheses; the fields follow the last ')'.
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(stat).substr(close + 1);
  // Counted from the state field: group is the 3rd, session the 4th, start time the 20th.
  std::vector<std::string_view> fields;
  while (fields.size() < 20) {
    std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    std::size_t end = rest.find(' ');
    fields.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  if (fields.size() < 20) return std::nullopt;
  ProcessFacts facts;
  facts.birth.pid = pid;
  if (!parse_number(fields[2], facts.group) || !parse_number(fields[3], facts.session) ||
      !parse_number(fields[19], facts.birth.ticks)) {
    return std::nullopt;
  }
  return facts;
}

// The children of every thread of `pid`.
std::vector<int> children_of(int pid) {
  std::vector<int> children;
  std::error_code ec;
  std::string base = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(base, ec)) {
    std::string list = read_proc(task.path().string() + "/children");
    std::string_view rest = list;
    while (!rest.empty()) {
      std::size_t end = rest.find(' ');
      int child = 0;
      if (parse_number(rest.substr(0, end), child)) children.push_back(child);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return children;
}

bool contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// One collection: the runs as they stood when it began, and what it has claimed so far.
class Collection {
 public:
  Collection(int leader, const std::vector<Run>& runs) : leader_(leader), our_session_(::getsid(0)) {
    for (const Run& r : runs) {
      if (r.leader != leader) others_.push_back(Other{r.leader, r.ending, Birth{}});
    }
  }

  void run() {
    for (;;) {
      std::vector<int> found = candidates();
      if (found.empty()) return;
      for (int pid : found) kill_tree(pid);
      for (int pid : found) reap(pid);
    }
  }

  // Whether anything is there to collect, touching nothing.
  bool any_left() { return !candidates().empty(); }

 private:
  struct Other {
    int leader;
    bool ending;
    Birth birth;
  };

  bool is_leader(int pid) const {
    return pid == leader_ || std::any_of(others_.begin(), others_.end(), [&](const Other& o) { return o.leader == pid; });
  }

  // In another run's group or session: that run collects it.
  bool owned_elsewhere(const ProcessFacts& facts) const {
    return std::any_of(others_.begin(), others_.end(),
                       [&](const Other& o) { return o.leader == facts.group || o.leader == facts.session; });
  }

  // A live run that had already started may be the one the orphan came from.
  bool older_live_run(const Birth& birth) const {
    return std::any_of(others_.begin(), others_.end(), [&](const Other& o) { return !o.ending && o.birth < birth; });
  }

  bool ours(int pid, const ProcessFacts& facts) const {
    if (facts.group == leader_ || contains(claimed_, pid) || contains(sessions_, facts.session)) return true;
    if (owned_elsewhere(facts) || facts.session == our_session_ || !start_) return false;
    return *start_ < facts.birth && !older_live_run(facts.birth);
  }

  // The start times of the runs, read once a child that leads no run turns up: most runs leave
  // none, and then no leader's record is read at all.
  void read_births() {
    if (births_read_) return;
    births_read_ = true;
    // Leaders are unreaped, so their records stay readable; one that cannot be read counts as
    // started first, which only makes orphans wait for it.
    auto facts = facts_of(leader_);
    // Without our own start no orphan can be placed after it: only the group is taken.
    start_ = facts ? std::optional<Birth>(facts->birth) : std::nullopt;
    for (Other& other : others_) {
      if (auto theirs = facts_of(other.leader)) other.birth = theirs->birth;
    }
  }

  std::vector<int> candidates() {
    std::vector<int> found;
    for (int child : children_of(::getpid())) {
      if (is_leader(child)) continue;
      read_births();
      if (auto facts = facts_of(child); facts && ours(child, *facts)) found.push_back(child);
    }
    return found;
  }

  // Kills from the top down. A killed process can neither start nor reap children any more, so
  // the ids read below it stay theirs until this process, which adopts them, reaps them.
  void kill_tree(int top) {
    std::vector<int> pending{top};
    while (!pending.empty()) {
      int pid = pending.back();
      pending.pop_back();
      ::kill(pid, SIGKILL);
      if (!contains(claimed_, pid)) claimed_.push_back(pid);
      if (auto facts = facts_of(pid); facts && facts->session != our_session_ && !contains(sessions_, facts->session)) {
        sessions_.push_back(facts->session);
      }
      for (int child : children_of(pid)) pending.push_back(child);
    }
  }

  static void reap(int pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED) != 0 && errno == EINTR) {
    }
  }

  int leader_;
  int our_session_;
  bool births_read_ = false;
  std::optional<Birth> start_;
  std::vector<Other> others_;
  std::vector<int> claimed_;
  std::vector<int> sessions_;
};

}  // namespace

std::shared_lock<std::shared_mutex> hold_for_start() {
  Tree& t = tree();
  // Orphans of a run become our children rather than init's, so they can be found and reaped.
  std::call_once(t.subreaper, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1); });
  return std::shared_lock(t.gate);
}

void enroll_run(int leader) {
  Tree& t = tree();
  std::lock_guard lock(t.runs_mutex);
  t.runs.push_back(Run{leader, false});
}

namespace {

// The runs as they stand, `leader`'s marked as ending.
std::vector<Run> ending(Tree& t, int leader) {
  std::lock_guard lock(t.runs_mutex);
  for (Run& r : t.runs) {
    if (r.leader == leader) r.ending = true;
  }
  return t.runs;
}

}  // namespace

void collect_run(int leader) noexcept {
  Tree& t = tree();
  try {
    // Most runs leave nothing behind, and a first look settles that without the gate, so children
    // being started meanwhile do not hold it up nor are held up by it. Such a child, not yet
    // enrolled, can only be taken for an orphan by this look, never hide one: whatever it finds is
    // looked at again under the gate.
    if (!Collection(leader, ending(t, leader)).any_left()) return;
  } catch (...) {
    // Looked at again below.
  }
  std::unique_lock gate(t.gate);
  try {
    Collection(leader, ending(t, leader)).run();
  } catch (...) {
    // Out of memory while listing: what was not found is left alone rather than guessed at.
  }
}

void withdraw_run(int leader) noexcept {
  Tree& t = tree();
  std::lock_guard lock(t.runs_mutex);
  std::erase_if(t.runs, [&](const Run& r) { return r.leader == leader; });
}

}  // namespace ovix::platform
