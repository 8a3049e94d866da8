#include "model/tree_row_walk.hpp"

#include <algorithm>
#include <iterator>

namespace ovix::model {

namespace {

// The first component of a path (empty for the empty path).
std::string_view top_of(std::string_view path) {
  git::PathComponents walk(path);
  std::string_view first;
  walk.next(first);
  return first;
}

}  // namespace

std::vector<TreeRowStretch> tree_row_stretches(const RepositoryContext& context, std::size_t most) {
  const auto& files = context.status_map;
  const auto& folders = context.folder_map;
  std::vector<TreeRowStretch> out;
  auto folder = folders.begin();
  auto file = files.begin();
  for (std::size_t k = 1; k < most; ++k) {
    const auto at = files.begin() + static_cast<std::ptrdiff_t>(files.size() * k / most);
    // The top-level component before this share's position may run past the next one's.
    if (at <= file) continue;
    // The entries of one top-level component are side by side in the path order: the stretch
    // ends where the run of the entry just before the position does.
    const std::string_view top = top_of(std::prev(at)->first.native());
    const auto cut =
        std::partition_point(at, files.end(), [&](const auto& item) { return top_of(item.first.native()) == top; });
    if (cut == files.end()) break;
    // Every folder is a top-level component or lies below one, so the folders before the next
    // top-level component are this stretch's.
    const std::string_view next_top = top_of(cut->first.native());
    const auto folder_cut = std::partition_point(
        folder, folders.end(), [&](const auto& item) { return git::compare_paths(item.first.native(), next_top) < 0; });
    out.push_back({folder, folder_cut, file, cut});
    folder = folder_cut;
    file = cut;
  }
  out.push_back({folder, folders.end(), file, files.end()});
  return out;
}

}  // namespace ovix::model
