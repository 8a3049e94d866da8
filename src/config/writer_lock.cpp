#include "config/writer_lock.hpp"

namespace ovix::config {

ConfigWriterLock::Guard::Guard(ConfigWriterLock& owner, std::unique_lock<std::mutex> held)
    : owner_(&owner), held_(std::move(held)), exceptions_at_entry_(std::uncaught_exceptions()) {}

ConfigWriterLock::Guard::~Guard() {
  // A moved-from guard holds nothing. More exceptions in flight than at entry means one is
  // escaping from inside the held section.
  if (held_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_ = true;
}

std::expected<ConfigWriterLock::Guard, std::string> ConfigWriterLock::lock() {
  std::unique_lock<std::mutex> held(mutex_);
  if (poisoned_) return std::unexpected(std::string(kPoisonedLockText));
  return Guard(*this, std::move(held));
}

bool ConfigWriterLock::poisoned() const {
  const std::lock_guard<std::mutex> held(mutex_);
  return poisoned_;
}

}  // namespace ovix::config
