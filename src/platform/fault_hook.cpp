/*
 * Throws exceptions at chosen points when OVIX_FAULT asks for them. The variable is read at each
 * call, and the two job faults remember having fired, so later jobs run normally.
 */
#include "platform/fault_hook.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ovix::platform {

void fault_after_first_frame() {
#ifdef OVIX_FAULT_HOOKS
  const char* fault = std::getenv("OVIX_FAULT");
  if (fault != nullptr && std::string_view(fault) == "ui-panic")
    throw std::logic_error("injected user-interface fault");
#endif
}

void fault_in_job([[maybe_unused]] std::string_view kind) {
#ifdef OVIX_FAULT_HOOKS
  const char* fault = std::getenv("OVIX_FAULT");
  if (fault == nullptr) return;
  constexpr std::string_view kPrefix = "job-throw:";
  std::string_view wanted(fault);
  // The rest after the prefix must equal the kind whole: "job-throw:files" fires for "files"
  // alone.
  if (!wanted.starts_with(kPrefix) || wanted.substr(kPrefix.size()) != kind) return;
  static std::mutex lock;
  static std::set<std::string, std::less<>> thrown;
  {
    std::lock_guard guard(lock);
    // A second insertion of the same kind reports false, so each kind throws once per process,
    // whichever thread comes first.
    if (!thrown.emplace(kind).second) return;
  }
  throw std::runtime_error("injected fault");
#endif
}

void fault_holding_diff_cache() {
#ifdef OVIX_FAULT_HOOKS
  const char* fault = std::getenv("OVIX_FAULT");
  if (fault == nullptr || std::string_view(fault) != "diff-cache-poison") return;
  static std::atomic<bool> thrown{false};
  if (thrown.exchange(true)) return;
  throw std::runtime_error("injected fault");
#endif
}

}  // namespace ovix::platform
