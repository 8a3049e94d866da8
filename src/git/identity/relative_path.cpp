/*
 * Orders, checks and normalizes repository-relative paths through one component walk, so that
 * sorting, removing repeats and the safety test agree on what the parts of a path are. The cursor
 * yields views into the caller's bytes, which must outlive them. normalize_paths sorts first,
 * because removing repeats compares only neighbours, and one unsafe path then fails the whole
 * list.
 */
#include "git/identity/relative_path.hpp"

#include <algorithm>
#include <optional>

namespace ovix::git::identity {

namespace {

// Walks the components of a path one at a time, without allocating.
class ComponentCursor {
 public:
  explicit ComponentCursor(std::string_view path) : rest_(path) {}

  std::optional<PathComponent> next() {
    if (at_start_) {
      at_start_ = false;
      // The slash stays in `rest_` and the loop later skips it as an empty piece, so "/a" gives
      // Root, then "a".
      if (rest_.starts_with('/')) return PathComponent{ComponentKind::Root, {}};
      if (rest_ == "." || rest_.starts_with("./")) {
        // Only the dot goes: "./a" leaves "/a", whose empty first piece is skipped. A later "."
        // yields nothing, so "a/./b" equals "a/b" but "./a" differs from "a".
        rest_.remove_prefix(1);
        return PathComponent{ComponentKind::Current, {}};
      }
    }
    while (!rest_.empty()) {
      std::size_t slash = rest_.find('/');
      std::string_view piece = rest_.substr(0, slash);
      rest_.remove_prefix(slash == std::string_view::npos ? rest_.size() : slash + 1);
      if (piece.empty() || piece == ".") continue;
      if (piece == "..") return PathComponent{ComponentKind::Parent, {}};
      return PathComponent{ComponentKind::Normal, piece};
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
  bool at_start_ = true;
};

std::strong_ordering compare_components(const PathComponent& x, const PathComponent& y) {
  if (auto by_kind = x.kind <=> y.kind; by_kind != 0) return by_kind;
  // string_view compares bytes as unsigned, like memcmp.
  int c = x.name.compare(y.name);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace

std::vector<PathComponent> path_components(std::string_view path) {
  std::vector<PathComponent> components;
  ComponentCursor cursor(path);
  while (auto component = cursor.next()) components.push_back(*component);
  return components;
}

std::strong_ordering compare_paths(std::string_view a, std::string_view b) {
  // Byte-equal paths are equal in any case; most comparisons of sorted Git output end here.
  if (a == b) return std::strong_ordering::equal;
  ComponentCursor left(a);
  ComponentCursor right(b);
  while (true) {
    auto x = left.next();
    auto y = right.next();
    // False orders before true, so the path that ends first is less: "a" before "a/b". Both ending
    // together means equal.
    if (!x || !y) return static_cast<bool>(x) <=> static_cast<bool>(y);
    if (auto c = compare_components(*x, *y); c != 0) return c;
  }
}

std::strong_ordering compare_paths(const std::filesystem::path& a, const std::filesystem::path& b) {
  return compare_paths(std::string_view(a.native()), std::string_view(b.native()));
}

bool is_safe_relative_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  auto components = path_components(path);
  // all_of holds for an empty list, so the empty path needs its own test.
  return !components.empty() && std::ranges::all_of(components, [](const PathComponent& c) {
    return c.kind == ComponentKind::Normal;
  });
}

std::expected<std::vector<std::filesystem::path>, WorktreePathError> normalize_paths(
    std::span<const std::filesystem::path> paths) {
  std::vector<std::filesystem::path> sorted(paths.begin(), paths.end());
  // Stable, so that of equal spellings the earliest in the input survives: "a//b" followed by
  // "a/b" keeps "a//b".
  std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) { return compare_paths(a, b) < 0; });
  auto repeats = std::ranges::unique(sorted, [](const auto& a, const auto& b) { return compare_paths(a, b) == 0; });
  sorted.erase(repeats.begin(), repeats.end());
  for (const auto& path : sorted) {
    if (!is_safe_relative_path(path.native())) return std::unexpected(WorktreePathError{WorktreePathError::UnsafePath{path}});
  }
  return sorted;
}

}  // namespace ovix::git::identity
