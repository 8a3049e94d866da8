/*
 * Gathers written bytes in one string until take_output() swaps it out; an armed failure is used
 * up by one write, before anything is counted.
 */
#include "tui/memory_backend.hpp"

namespace ovix::tui {

std::expected<void, platform::IoError> MemoryBackend::write(std::string_view bytes) {
  if (failure_) {
    auto error = std::move(*failure_);
    failure_.reset();
    return std::unexpected(error);
  }
  ++write_count_;
  pending_.append(bytes);
  return {};
}

std::string MemoryBackend::take_output() {
  std::string out;
  out.swap(pending_);
  return out;
}

}  // namespace ovix::tui
