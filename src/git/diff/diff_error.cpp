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
  // The way out first and the names last, so a narrow pane cuts only names.
  const std::string more = held.paths.size() <= 1 ? std::string() : fmt::format(" and {} more", held.paths.size() - 1);
  return fmt::format("Preview held back (t trusts): {} {} for {}{}", held.filters.size() == 1 ? "filter" : "filters",
                     filters, first, more);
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
  }
  return {};
}

}  // namespace ovix::git::diff
