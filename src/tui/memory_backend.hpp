#pragma once

// A backend that records what is written, for tests and benchmarks.

#include <optional>
#include <string>

#include "tui/backend.hpp"

namespace ovix::tui {

class MemoryBackend final : public Backend {
 public:
  explicit MemoryBackend(Size size) : size_(size) {}

  std::expected<Size, platform::IoError> size() override { return size_; }
  std::expected<void, platform::IoError> write(std::string_view bytes) override;

  void set_size(Size size) { size_ = size; }
  // The next write fails with `error` and records nothing.
  void fail_next_write(platform::IoError error) { failure_ = error; }

  // Number of successful writes so far.
  std::size_t write_count() const { return write_count_; }
  // All bytes written since the last take_output(), which empties the record.
  std::string take_output();

 private:
  Size size_;
  std::optional<platform::IoError> failure_;
  std::size_t write_count_ = 0;
  std::string pending_;
};

}  // namespace ovix::tui
