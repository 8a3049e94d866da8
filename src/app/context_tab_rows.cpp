/*
 * Expresses the rows of a Context tab, and the selection on it, as the same ContextSelection
 * values, so that the selection can be found among the rows by plain equality. Both functions must
 * therefore fill each identity from the same kind of key.
 */
#include "app/context_tab_rows.hpp"

#include "app/context_rows.hpp"

namespace ovix::app {

std::vector<ContextSelection> context_tab_rows(ContextTab tab, std::span<const git::BranchRef> branches,
                                               std::span<const git::TagRef> tags,
                                               std::span<const git::remote::RemoteEntry> remotes,
                                               std::span<const git::stash::StashEntry> stashes,
                                               const StashKeySet& expanded) {
  using S = ContextSelection;
  std::vector<ContextSelection> out;
  switch (tab) {
    case ContextTab::Branches:
      out.reserve(branches.size());
      for (const auto& b : branches) out.push_back({S::Branch{b.full_name}});
      break;
    case ContextTab::Tags:
      out.reserve(tags.size());
      for (const auto& t : tags) out.push_back({S::Tag{t.full_name}});
      break;
    case ContextTab::Remotes:
      out.reserve(remotes.size());
      // Holds the remote's key, not its display name, although the field is called name;
      // activate_context_item also looks the selected remote up by key.
      for (const auto& r : remotes) out.push_back({S::Remote{r.key}});
      break;
    case ContextTab::Stashes:
      for (const auto& s : stashes) {
        out.push_back({S::Stash{s.key}});
        if (!expanded.contains(s.key)) continue;
        // Each file row carries its stash's key, so the same path in two expanded stashes gives
        // two different identities. The rows are a temporary list, so they can be moved out.
        for (auto& row : stash_file_rows(s)) out.push_back({S::StashFile{std::move(row), s.key}});
      }
      break;
  }
  return out;
}

std::optional<ContextSelection> context_selection(ContextTab tab, const std::optional<std::string>& branch,
                                                  const std::optional<std::string>& tag,
                                                  const std::optional<std::string>& remote,
                                                  const std::optional<git::stash::StashKey>& stash,
                                                  const std::optional<model::path_tree::TreeRow>& file_cursor) {
  using S = ContextSelection;
  switch (tab) {
    case ContextTab::Branches:
      if (branch) return S{S::Branch{*branch}};
      break;
    case ContextTab::Tags:
      if (tag) return S{S::Tag{*tag}};
      break;
    case ContextTab::Remotes:
      if (remote) return S{S::Remote{*remote}};
      break;
    case ContextTab::Stashes:
      // A file cursor counts only together with a stash; without one there is no selection.
      if (!stash) break;
      if (file_cursor) return S{S::StashFile{*file_cursor, *stash}};
      return S{S::Stash{*stash}};
  }
  return std::nullopt;
}

}  // namespace ovix::app
