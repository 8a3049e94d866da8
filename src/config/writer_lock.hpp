#pragma once

// The one lock that serialises rewrites of the user configuration file within this process: a
// trust write or a preview save holds it across the whole load, read, edit and atomic write.
//
// Holding it is checked by the compiler: every function that writes the user file takes a
// `const ConfigWriterLock::Guard&`, and a Guard comes only from lock(). Every shared thing that
// needs a lock follows the same shape, so calling it without the lock does not build.
//
// It breaks only when an exception escapes while it is held, since the file may then be left
// mid-edit by this process's reckoning; later holders are refused for good. An ordinary failed
// write (a full disk, say) is an error value and leaves the lock usable, or one failure would
// block every later save.

#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>

namespace ovix::config {

// The text of the refusal once the lock is broken.
inline constexpr std::string_view kPoisonedLockText = "poisoned lock: another task failed inside";

class ConfigWriterLock {
 public:
  // Holds the lock until destroyed; breaks it when destroyed by an escaping exception.
  class Guard {
   public:
    Guard(Guard&&) = default;
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard();

    // False only for a guard that was moved from; passing one of those is a programming error.
    bool holds() const noexcept { return held_.owns_lock(); }

   private:
    friend class ConfigWriterLock;
    Guard(ConfigWriterLock& owner, std::unique_lock<std::mutex> held);

    ConfigWriterLock* owner_;
    std::unique_lock<std::mutex> held_;
    int exceptions_at_entry_;
  };

  // Waits for the lock. When it is broken, nothing stays held and the refusal text comes back.
  std::expected<Guard, std::string> lock();

  bool poisoned() const;

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
};

}  // namespace ovix::config
