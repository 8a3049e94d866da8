#include "git/path_order.hpp"

#include <algorithm>

namespace ovix::git {

namespace {

bool counts(std::string_view piece) { return !piece.empty() && piece != "."; }

// The end offset (in `path`) of the component `component`, a view into `path`.
std::size_t end_of(std::string_view path, std::string_view component) {
  return static_cast<std::size_t>(component.data() - path.data()) + component.size();
}

// Whether `rest` holds a component: any byte but a separator or a dot makes one.
bool has_component(std::string_view rest) {
  return rest.find_first_not_of("/.") != std::string_view::npos || path_depth(rest) != 0;
}

// Whether the byte at `at` is a `.` standing alone between separators or the path's ends.
bool lone_dot_at(std::string_view path, std::size_t at) {
  return path[at] == '.' && (at == 0 || path[at - 1] == '/') && (at + 1 == path.size() || path[at + 1] == '/');
}

}  // namespace

bool PathComponents::next(std::string_view& component) {
  while (!rest_.empty()) {
    std::size_t slash = rest_.find('/');
    std::string_view piece = rest_.substr(0, slash);
    rest_.remove_prefix(slash == std::string_view::npos ? rest_.size() : slash + 1);
    if (counts(piece)) {
      component = piece;
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  PathComponents walk(path);
  for (std::string_view c; walk.next(c);) out.push_back(c);
  return out;
}

std::size_t path_depth(std::string_view path) {
  std::size_t n = 0;
  PathComponents walk(path);
  for (std::string_view c; walk.next(c);) ++n;
  return n;
}

std::strong_ordering compare_paths(std::string_view a, std::string_view b) {
  // Git's paths rarely hold empty or `.` components; equal bytes are equal paths.
  if (a == b) return std::strong_ordering::equal;
  // The bytes both share up to the slash before the first difference split into the same
  // components on both sides, so only what follows it is walked: sorting 100,000 paths compares
  // mostly last components.
  const std::size_t differ = static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
  // One path's bytes and a separator start the other (a folder beside its entries): the shorter
  // comes first unless nothing but separators and dots follow.
  if (differ != 0 && differ == a.size() && b[differ] == '/' && has_component(b.substr(differ))) {
    return std::strong_ordering::less;
  }
  if (differ != 0 && differ == b.size() && a[differ] == '/' && has_component(a.substr(differ))) {
    return std::strong_ordering::greater;
  }
  // Both differ at a byte inside a component: the bytes before it up to the last slash are the
  // same on both sides, so the components holding it differ first there, unless one of them is a
  // lone `.`, which is no component.
  if (differ < a.size() && differ < b.size() && a[differ] != '/' && b[differ] != '/' && !lone_dot_at(a, differ) &&
      !lone_dot_at(b, differ)) {
    return static_cast<unsigned char>(a[differ]) <=> static_cast<unsigned char>(b[differ]);
  }
  const std::size_t slash = a.substr(0, differ).rfind('/');
  if (slash != std::string_view::npos) {
    a.remove_prefix(slash + 1);
    b.remove_prefix(slash + 1);
  }
  PathComponents wa(a), wb(b);
  std::string_view ca, cb;
  while (true) {
    bool has_a = wa.next(ca);
    bool has_b = wb.next(cb);
    if (!has_a || !has_b) return has_a <=> has_b;
    if (auto order = ca.compare(cb); order != 0) return order <=> 0;
  }
}

std::string_view parent_path(std::string_view path) {
  PathComponents walk(path);
  std::string_view last, before_last;
  std::size_t n = 0;
  for (std::string_view c; walk.next(c); ++n) {
    before_last = last;
    last = c;
  }
  return n < 2 ? std::string_view{} : path.substr(0, end_of(path, before_last));
}

std::string_view leading_components(std::string_view path, std::size_t count) {
  if (count == 0) return {};
  PathComponents walk(path);
  std::size_t seen = 0;
  for (std::string_view c; walk.next(c);) {
    if (++seen == count) return path.substr(0, end_of(path, c));
  }
  return path;
}

namespace {

// 0: not at or below; 1: equal; 2: strictly below.
int relation(std::string_view folder, std::string_view path) {
  // The folder's bytes and a separator start the path: its components start the path's. Walking
  // a tree's rows asks this of each row's own folders, so it is the common case.
  if (!folder.empty() && path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder)) {
    return has_component(path.substr(folder.size())) ? 2 : 1;
  }
  PathComponents wf(folder), wp(path);
  std::string_view cf, cp;
  while (true) {
    bool has_f = wf.next(cf);
    bool has_p = wp.next(cp);
    if (!has_f) return has_p ? 2 : 1;
    if (!has_p || cf != cp) return 0;
  }
}

}  // namespace

bool is_below(std::string_view folder, std::string_view path) { return relation(folder, path) == 2; }

bool is_at_or_below(std::string_view folder, std::string_view path) { return relation(folder, path) != 0; }

bool are_siblings(std::string_view a, std::string_view b) {
  return path_depth(a) == path_depth(b) && paths_equal(parent_path(a), parent_path(b));
}

}  // namespace ovix::git
