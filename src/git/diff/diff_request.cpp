#include "git/diff/diff_request.hpp"

#include <algorithm>

namespace ovix::git::diff {

bool operator==(const DiffRequest& a, const DiffRequest& b) {
  auto same_bytes = [](const std::filesystem::path& x, const std::filesystem::path& y) {
    return x.native() == y.native();
  };
  return std::ranges::equal(a.paths, b.paths, same_bytes) && a.target == b.target &&
         a.context_lines == b.context_lines && a.ignore_whitespace == b.ignore_whitespace;
}

}  // namespace ovix::git::diff
