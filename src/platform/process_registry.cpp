#include "platform/process_registry.hpp"

#include <signal.h>

#include <algorithm>
#include <mutex>

namespace ovix::platform {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<int> groups;
};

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
}

void unregister_process_group(int pgid) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = std::find(r.groups.begin(), r.groups.end(), pgid);
  if (it != r.groups.end()) r.groups.erase(it);
}

std::vector<int> live_process_groups() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.groups;
}

void kill_all_process_groups() noexcept {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (int pgid : r.groups) ::killpg(pgid, SIGKILL);
}

}  // namespace ovix::platform
