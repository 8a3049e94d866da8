#include "platform/process_registry.hpp"

#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace ovix::platform {

namespace {

// More live children than ovix ever holds at once; a group beyond it is still killed by its run
// and by the death signal of its leader, only not by kill_all_process_groups.
constexpr std::size_t kSlots = 1024;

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

// Never destroyed: detached job threads may still unregister while the process exits.
Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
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

void kill_all_process_groups() noexcept {
  for (const auto& slot : g_slots) {
    if (int pgid = slot.load(); pgid > 0) ::killpg(pgid, SIGKILL);
  }
}

}  // namespace ovix::platform
