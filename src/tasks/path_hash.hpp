#pragma once

// Hashing of repository paths for the per-repository queues: paths compare component by
// component (std::filesystem::path ==), and the hash agrees with that comparison.

#include <cstddef>
#include <filesystem>

namespace ovix::tasks {

struct PathHash {
  std::size_t operator()(const std::filesystem::path& path) const noexcept { return std::filesystem::hash_value(path); }
};

}  // namespace ovix::tasks
