#include "ui/context/context_rows.hpp"

#include <tuple>
#include <utility>

#include "app/app.hpp"
#include "app/context_rows.hpp"
#include "model/path_tree/row_prefix.hpp"
#include "theme/role_style.hpp"
#include "ui/row_line.hpp"

namespace ovix::ui::context {

namespace {

using app::ContextSelection;
using theme::StyleRole;

tui::Style line_style(const ContextSelection& key, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                      const MatchSet& matches) {
  if (matches.contains(key)) return theme::role_style(theme, StyleRole::Marked);
  const auto selected = app::App::selection_identity(snapshot.view.context_pane);
  if (selected && *selected == key) return theme::role_style(theme, StyleRole::ListCursor);
  return theme::role_style(theme, StyleRole::Text);
}

ContextListRow styled_row(ContextSelection key, const app::RowText& text, const app::AppSnapshot& snapshot,
                          const theme::Theme& theme, const MatchSet& matches) {
  tui::Line line = row_line(text, theme, line_style(key, snapshot, theme, matches));
  return {std::move(key), std::move(line), std::nullopt};
}

}  // namespace

bool SelectionLess::operator()(const ContextSelection& a, const ContextSelection& b) const {
  if (a.value.index() != b.value.index()) return a.value.index() < b.value.index();
  return std::visit(
      [&](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        const T& right = std::get<T>(b.value);
        if constexpr (std::is_same_v<T, ContextSelection::Stash>) {
          return app::StashKeyLess{}(left.key, right.key);
        } else if constexpr (std::is_same_v<T, ContextSelection::StashFile>) {
          if (app::StashKeyLess{}(left.key, right.key)) return true;
          if (app::StashKeyLess{}(right.key, left.key)) return false;
          return left.row < right.row;
        } else {
          return left.name < right.name;
        }
      },
      a.value);
}

ContextListRow branch_row(const git::BranchRef& branch, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                          const MatchSet& matches) {
  return styled_row({ContextSelection::Branch{branch.full_name}}, app::branch_row_text(branch), snapshot, theme,
                    matches);
}

ContextListRow tag_row(const git::TagRef& tag, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                       const MatchSet& matches) {
  return styled_row({ContextSelection::Tag{tag.full_name}}, app::tag_row_text(tag), snapshot, theme, matches);
}

ContextListRow remote_row(const git::remote::RemoteEntry& remote, const app::AppSnapshot& snapshot,
                          const theme::Theme& theme, const MatchSet& matches) {
  return styled_row({ContextSelection::Remote{remote.key}}, app::remote_row_text(remote), snapshot, theme, matches);
}

std::vector<ContextListRow> stash_file_rows(const git::stash::StashEntry& stash, const theme::Theme& theme) {
  const auto tree = app::stash_file_rows(stash);
  auto prefixes = model::path_tree::row_prefixes(tree);
  std::vector<ContextListRow> out;
  out.reserve(tree.size());
  for (std::size_t i = 0; i < tree.size(); ++i) {
    out.push_back(render_tree_file_row({ContextSelection::StashFile{tree[i], stash.key}}, tree[i],
                                       std::move(prefixes[i]), theme));
  }
  return out;
}

std::vector<ContextListRow> stash_rows(std::span<const git::stash::StashEntry> stashes,
                                       const app::AppSnapshot& snapshot, const theme::Theme& theme,
                                       const MatchSet& matches) {
  std::vector<ContextListRow> out;
  out.reserve(stashes.size());
  for (const auto& stash : stashes) {
    const bool expanded = snapshot.view.context_pane.expanded_stashes.contains(stash.key);
    ContextListRow row =
        styled_row({ContextSelection::Stash{stash.key}}, app::stash_row_text(stash, expanded), snapshot, theme, matches);
    row.toggle = stash.key;
    out.push_back(std::move(row));
    if (!expanded) continue;
    for (auto& file : stash_file_rows(stash, theme)) out.push_back(std::move(file));
  }
  return out;
}

std::vector<ContextListRow> tab_rows(const app::AppSnapshot& snapshot, const theme::Theme& theme,
                                     const MatchSet& matches) {
  std::vector<ContextListRow> out;
  switch (snapshot.view.context_pane.tab) {
    case app::ContextTab::Branches:
      out.reserve(snapshot.branches.size());
      for (const auto& b : snapshot.branches) out.push_back(branch_row(b, snapshot, theme, matches));
      break;
    case app::ContextTab::Tags:
      out.reserve(snapshot.tags.size());
      for (const auto& t : snapshot.tags) out.push_back(tag_row(t, snapshot, theme, matches));
      break;
    case app::ContextTab::Remotes:
      out.reserve(snapshot.remotes.size());
      for (const auto& r : snapshot.remotes) out.push_back(remote_row(r, snapshot, theme, matches));
      break;
    case app::ContextTab::Stashes: out = stash_rows(snapshot.stashes, snapshot, theme, matches); break;
  }
  return out;
}

}  // namespace ovix::ui::context
