#include "app/preview_request.hpp"

#include <algorithm>

#include "git/path_order.hpp"

namespace ovix::app {

bool preview_request_eq(const std::optional<PreviewRequest>& a, const std::optional<PreviewRequest>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  const auto& x = a->request;
  const auto& y = b->request;
  return a->worktree_root == b->worktree_root && a->generation == b->generation && a->layout == b->layout &&
         a->scope == b->scope && x.target == y.target && x.context_lines == y.context_lines &&
         x.ignore_whitespace == y.ignore_whitespace &&
         std::ranges::equal(x.paths, y.paths, [](const std::filesystem::path& p, const std::filesystem::path& q) {
           return git::paths_equal(p.native(), q.native());
         });
}

}  // namespace ovix::app
