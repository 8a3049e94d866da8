#pragma once

// Repository-relative paths as Git prints them: raw bytes separated by '/'. They are ordered and
// compared component by component, each component by its bytes, so "a/b" sorts before "a-b" and
// "a//b" equals "a/b"; every ordered list of paths in this module uses that order.

#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "git/identity/worktree_path_error.hpp"

namespace ovix::git::identity {

enum class ComponentKind : std::uint8_t { Root, Current, Parent, Normal };

struct PathComponent {
  ComponentKind kind = ComponentKind::Normal;
  std::string_view name;  // the bytes of a Normal component; empty otherwise
};

// The components of `path`: a leading '/' is Root and a leading "." is Current; after that empty
// pieces and "." are skipped, ".." is Parent and anything else is Normal. The views point into
// `path`.
std::vector<PathComponent> path_components(std::string_view path);

// Root < Current < Parent < Normal; Normal components by their bytes; a prefix sorts first.
std::strong_ordering compare_paths(std::string_view a, std::string_view b);
std::strong_ordering compare_paths(const std::filesystem::path& a, const std::filesystem::path& b);

// Non-empty, made of Normal components only, and free of NUL bytes (which no file name can hold
// and which would cut the path short at the system boundary).
bool is_safe_relative_path(std::string_view path);

// The paths sorted in path order with repeats removed (the first of equal paths stays), or
// UnsafePath with the first unsafe path in that order.
std::expected<std::vector<std::filesystem::path>, WorktreePathError> normalize_paths(
    std::span<const std::filesystem::path> paths);

}  // namespace ovix::git::identity
