#pragma once

// A mutex that owns what it guards: the value is reached only through a Guard, so touching it
// without the lock does not compile.
//
// It breaks when an exception escapes while it is held, since the value may then be half
// changed; from then on every lock() is refused with kPoisonedLockText. An ordinary failure
// reported as a value leaves it usable.

#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace ovix::platform {

// The text of the refusal once a lock is broken.
inline constexpr std::string_view kPoisonedLockText = "poisoned lock: another task failed inside";

template <typename T>
class BreakableLock {
 public:
  // Holds the lock until destroyed; breaks it when destroyed by an escaping exception.
  class Guard {
   public:
    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      // More exceptions in flight than at entry means one is leaving the held section.
      if (held_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_ = true;
    }

    // False only for a guard that was moved from; passing one of those is a programming error.
    bool holds() const noexcept { return held_.owns_lock(); }

    T& operator*() const noexcept { return owner_->value_; }
    T* operator->() const noexcept { return &owner_->value_; }

   private:
    friend class BreakableLock;
    Guard(BreakableLock& owner, std::unique_lock<std::mutex> held)
        : owner_(&owner), held_(std::move(held)), exceptions_at_entry_(std::uncaught_exceptions()) {}

    BreakableLock* owner_;
    std::unique_lock<std::mutex> held_;
    int exceptions_at_entry_;
  };

  BreakableLock() = default;
  template <typename... Args>
  explicit BreakableLock(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}

  BreakableLock(const BreakableLock&) = delete;
  BreakableLock& operator=(const BreakableLock&) = delete;

  // Waits for the lock. When it is broken, nothing stays held and the refusal text comes back.
  std::expected<Guard, std::string> lock() {
    std::unique_lock<std::mutex> held(mutex_);
    if (poisoned_) return std::unexpected(std::string(kPoisonedLockText));
    return Guard(*this, std::move(held));
  }

  bool poisoned() const {
    const std::lock_guard<std::mutex> held(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  T value_;                // guarded by mutex_
};

}  // namespace ovix::platform
