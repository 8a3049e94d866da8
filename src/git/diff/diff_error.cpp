#include "git/diff/diff_error.hpp"

#include <fmt/format.h>

#include "platform/quoted_text.hpp"

namespace ovix::git::diff {

namespace {

std::string held_back_text(const DiffError::FiltersHeldBack& held) {
  std::string filters;
  for (const std::string& name : held.filters) {
    if (!filters.empty()) filters += ", ";
    filters += platform::quoted_text(name);
  }
  const std::string first = held.paths.empty() ? std::string() : platform::quoted_text(held.paths.front().native());
  const bool one_filter = held.filters.size() == 1;
  if (held.paths.size() <= 1) {
    return fmt::format(
        "Preview held back: {} would run {} {} from this repository's Git configuration; trust the repository (t) "
        "to compare it.",
        first, one_filter ? "filter" : "filters", filters);
  }
  return fmt::format(
      "Preview held back: {} and {} more files would run {} {} from this repository's Git configuration; trust the "
      "repository (t) to compare them.",
      first, held.paths.size() - 1, one_filter ? "filter" : "filters", filters);
}

std::string missing_text(const DiffError::NotInPartialClone& missing) {
  const std::string what =
      missing.path ? platform::quoted_text(missing.path->native()) : "Object " + platform::quoted_text(missing.object);
  return what + " is not in this partial clone; trust the repository (t) to let Git fetch it.";
}

}  // namespace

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
    case Kind::FiltersHeldBack:
      return held_back_text(std::get<FiltersHeldBack>(value));
    case Kind::NotInPartialClone: return missing_text(std::get<NotInPartialClone>(value));
  }
  return {};
}

}  // namespace ovix::git::diff
