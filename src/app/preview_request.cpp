/*
 * Compares what the Preview asks for, and turns a run of status map entries into a list of paths
 * when one is needed. Comparing two plans goes from cheap to costly: options first, then positions
 * in a shared map, and only as a last resort the listed paths.
 */
#include "app/preview_request.hpp"

#include <algorithm>

#include "git/path_order.hpp"

namespace ovix::app {

namespace {

// Everything but the paths.
bool same_options(const PreviewRequest& a, const PreviewRequest& b) {
  const auto& x = a.request;
  const auto& y = b.request;
  return a.worktree_root == b.worktree_root && a.generation == b.generation && a.layout == b.layout &&
         a.scope == b.scope && x.target == y.target && x.context_lines == y.context_lines &&
         x.ignore_whitespace == y.ignore_whitespace;
}

}  // namespace

bool preview_request_eq(const std::optional<PreviewRequest>& a, const std::optional<PreviewRequest>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  // Order and number matter: the same paths in another order make a different request.
  return same_options(*a, *b) && std::ranges::equal(a->request.paths, b->request.paths,
                                                    [](const std::filesystem::path& p, const std::filesystem::path& q) {
                                                      return git::paths_equal(p.native(), q.native());
                                                    });
}

void list_covered_paths(const PreviewPlan::Covered& covered, std::vector<std::filesystem::path>& paths) {
  paths.reserve(paths.size() + covered.count);
  // The run must lie within the map, since nothing here checks for its end.
  auto entry = covered.first;
  for (std::size_t i = 0; i < covered.count; ++i, ++entry) paths.emplace_back(entry->first.native());
}

PreviewRequest PreviewPlan::listed() const {
  PreviewRequest listed = request;
  if (covered) list_covered_paths(*covered, listed.request.paths);
  return listed;
}

bool preview_plan_eq(const std::optional<PreviewPlan>& a, const std::optional<PreviewPlan>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  if (!same_options(a->request, b->request)) return false;
  // The entries of one map are distinct paths: equal lists are the same run of entries.
  if (a->covered && b->covered && a->covered->context == b->covered->context) {
    // Iterators may only be compared within one map, so this needs the same context object, not
    // merely an equal generation.
    return a->covered->first == b->covered->first && a->covered->count == b->covered->count;
  }
  // Reached when either plan has its paths already listed or the contexts are different objects;
  // both lists are then copied out.
  return preview_request_eq(a->listed(), b->listed());
}

}  // namespace ovix::app
