#include "platform/process_registry.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace ovix::platform {

namespace {

// More live children than ovix ever holds at once; a group beyond it is still killed by its run
// and by the death signal of its leader, only not by end_all_process_groups.
constexpr std::size_t kSlots = 1024;
// Adopted processes ended with the groups; more than a run leaves behind in practice.
constexpr std::size_t kAdopted = 256;

struct Registry {
  std::mutex mutex;
  std::vector<int> groups;
};

// The same groups for signal handlers, which may neither lock nor wait for a first-use
// initialisation: constant-initialised, 0 marks a free slot.
constinit std::array<std::atomic<int>, kSlots> g_slots{};
static_assert(std::atomic<int>::is_always_lock_free);

void put_slot(int pgid) {
  for (auto& slot : g_slots) {
    int free = 0;
    if (slot.compare_exchange_strong(free, pgid)) return;
  }
}

void clear_slot(int pgid) {
  for (auto& slot : g_slots) {
    int held = pgid;
    if (slot.compare_exchange_strong(held, 0)) return;
  }
}

bool registered(int pgid) {
  return std::any_of(g_slots.begin(), g_slots.end(), [&](const auto& slot) { return slot.load() == pgid; });
}

// Never destroyed: detached job threads may still unregister while the process exits.
Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

// Everything below runs inside signal handlers too: system calls and fixed buffers only.

// A path of the form prefix + number + suffix, in `out` (NUL-terminated).
void proc_path(std::array<char, 64>& out, const char* prefix, long number, const char* suffix) {
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < out.size()) out[n++] = c;
  };
  for (const char* p = prefix; *p != '\0'; ++p) put(*p);
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < 24);
  while (count > 0) put(digits[--count]);
  for (const char* p = suffix; *p != '\0'; ++p) put(*p);
  out[n] = '\0';
}

// Reads a small /proc file into `buffer`; returns the length (0 when unreadable).
std::size_t read_proc(const char* path, char* buffer, std::size_t size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t length = 0;
  while (length < size) {
    ssize_t got = ::read(fd, buffer + length, size - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return length;
}

// Parses the decimal number at `text`, moving past it; -1 when there is none.
long parse_number(const char*& text, const char* end) {
  while (text < end && *text == ' ') ++text;
  if (text == end || *text < '0' || *text > '9') return -1;
  long value = 0;
  for (; text < end && *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}

struct Adopted {
  int pid = 0;
  int group = 0;
};

// For a child of ours from another session: its group, unless it has already exited or its
// group is registered (ended as such). 0 when it is none of our concern.
int adopted_group(int pid, int our_session) {
  std::array<char, 64> path;
  proc_path(path, "/proc/", pid, "/stat");
  char stat[512];
  std::size_t length = read_proc(path.data(), stat, sizeof stat);
  // The fields after the command name, which may hold anything, start after the last ')'.
  const char* close = nullptr;
  for (std::size_t i = 0; i < length; ++i) {
    if (stat[i] == ')') close = stat + i;
  }
  if (close == nullptr || close + 3 >= stat + length) return 0;
  const char* end = stat + length;
  const char state = close[2];
  const char* field = close + 3;
  if (parse_number(field, end) < 0) return 0;  // the parent
  long group = parse_number(field, end);
  long session = parse_number(field, end);
  if (state == 'Z' || group <= 0 || session < 0 || session == our_session) return 0;
  return registered(static_cast<int>(group)) ? 0 : static_cast<int>(group);
}

// The processes adopted from runs (see child_process_tree.hpp): children of any of our threads
// in a session other than ours, which every run's child and what escaped from it starts.
std::size_t find_adopted(std::array<Adopted, kAdopted>& found) {
  std::size_t count = 0;
  const int our_session = ::getsid(0);
  int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return 0;
  alignas(8) char entries[2048];
  for (;;) {
    long got = ::syscall(SYS_getdents64, tasks, entries, sizeof entries);
    if (got <= 0) break;
    for (long offset = 0; offset < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
      offset += entry->d_reclen;
      const char* name = entry->d_name;
      const long tid = parse_number(name, name + 16);
      if (tid <= 0) continue;
      std::array<char, 64> path;
      proc_path(path, "/proc/self/task/", tid, "/children");
      char list[1024];
      std::size_t length = read_proc(path.data(), list, sizeof list);
      const char* cursor = list;
      for (long pid; count < found.size() && (pid = parse_number(cursor, list + length)) > 0;) {
        if (int group = adopted_group(static_cast<int>(pid), our_session); group > 0) {
          found[count++] = Adopted{static_cast<int>(pid), group};
        }
      }
    }
  }
  ::close(tasks);
  return count;
}

// Whether `pid`, a child of ours, has exited (or was reaped already), without reaping it.
bool has_exited(int pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid != 0;
}

std::int64_t now_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

void register_process_group(int pgid) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.groups.push_back(pgid);
  put_slot(pgid);
}

void unregister_process_group(int pgid) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = std::find(r.groups.begin(), r.groups.end(), pgid);
  if (it != r.groups.end()) r.groups.erase(it);
  clear_slot(pgid);
}

std::vector<int> live_process_groups() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.groups;
}

void end_all_process_groups(std::chrono::milliseconds grace) noexcept {
  std::array<int, kSlots> leaders{};
  std::size_t leader_count = 0;
  for (const auto& slot : g_slots) {
    if (int pgid = slot.load(); pgid > 0) {
      leaders[leader_count++] = pgid;
      ::killpg(pgid, SIGTERM);
    }
  }
  std::array<Adopted, kAdopted> adopted;
  const std::size_t adopted_count = find_adopted(adopted);
  for (std::size_t i = 0; i < adopted_count; ++i) ::killpg(adopted[i].group, SIGTERM);

  // A leader stays unreaped (and its group in existence) until its run reaps it, so the exit of
  // the watched process is what ends the wait, not the group's disappearance.
  std::array<bool, kSlots> leader_done{};
  std::array<bool, kAdopted> adopted_done{};
  const std::int64_t deadline = now_ns() + std::chrono::nanoseconds(grace).count();
  for (;;) {
    bool all_done = true;
    for (std::size_t i = 0; i < leader_count; ++i) {
      if (!leader_done[i]) leader_done[i] = !registered(leaders[i]) || has_exited(leaders[i]);
      all_done = all_done && leader_done[i];
    }
    for (std::size_t i = 0; i < adopted_count; ++i) {
      if (!adopted_done[i]) adopted_done[i] = has_exited(adopted[i].pid);
      all_done = all_done && adopted_done[i];
    }
    const std::int64_t left = deadline - now_ns();
    if (all_done || left <= 0) break;
    timespec pause{0, static_cast<long>(std::min<std::int64_t>(left, 5'000'000))};
    ::nanosleep(&pause, nullptr);
  }

  // What is left of each group goes now, also processes that stayed after their leader exited.
  for (const auto& slot : g_slots) {
    if (int pgid = slot.load(); pgid > 0) ::killpg(pgid, SIGKILL);
  }
  for (std::size_t i = 0; i < adopted_count; ++i) {
    if (!adopted_done[i]) ::killpg(adopted[i].group, SIGKILL);
  }
}

}  // namespace ovix::platform
