#include "git/diff/diff_error.hpp"

#include <fmt/format.h>

namespace ovix::git::diff {

std::string DiffError::display() const {
  switch (kind()) {
    case Kind::Worktree:
      return std::get<Worktree>(value).error.display();
    case Kind::Git:
      return std::get<Git>(value).error.display();
    case Kind::Patch:
      return fmt::format("Git returned a malformed patch: {}", diff::display(std::get<Patch>(value).error));
    case Kind::RepositoryChanged:
      return std::string(kRepositoryChangedText);
  }
  return {};
}

}  // namespace ovix::git::diff
