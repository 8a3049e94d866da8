#include "platform/utf8.hpp"
#include "app/changes_row.hpp"

#include <algorithm>
#include <array>

#include "app/display_id.hpp"
#include "app/language_icon.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

// "both modified", "added by us", ...
std::string_view conflict_label(git::status::ConflictKind kind);

using model::path_tree::RowKind;
using theme::StyleRole;

constexpr std::array<std::string_view, 7> kCodeGlyphs{"A", "M", "D", "R", "C", "T", "U"};
constexpr std::array<std::string_view, 8> kConflictLabels{
    "added by us", "added by them", "deleted by us", "deleted by them",
    "both added",  "both deleted",  "both modified", "unmerged",
};
static_assert(kConflictLabels.size() == static_cast<std::size_t>(git::status::ConflictKind::OtherUnmerged) + 1);

StyleRole side_role(std::uint8_t side, StyleRole changed) {
  return side == model::kSideUnchanged ? StyleRole::Muted : changed;
}

// The suffixes a file row's status entry adds after its name, in drawing order.
void append_entry_suffixes(const git::status::StatusEntry& entry, std::string& name) {
  if (entry.conflict) {
    name += "  [";
    name += conflict_label(*entry.conflict);
    name += "]";
  }
  if (entry.stages) name += "  stages " + stage_ids_text(*entry.stages);
  if (entry.original_path) {
    name += "  \u2190 ";
    name += platform::shown_bytes(entry.original_path->native());
  }
  if (entry.submodule_commit_changed || entry.submodule_tracked_changes || entry.submodule_untracked_changes) {
    name += "  [submodule]";
  }
}

// The status column glyph of a side value (a change code, unchanged or mixed).
std::string_view change_glyph(std::uint8_t side) {
  if (side < kCodeGlyphs.size()) return kCodeGlyphs[side];
  if (side == model::kSideMixed) return "*";
  return "\u00b7";  // unchanged
}

std::string_view conflict_label(git::status::ConflictKind kind) {
  return kConflictLabels[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string row_name(std::string_view path) {
  auto components = git::split_path(path);
  return platform::shown_bytes(components.empty() ? path : components.back());
}

RowText changes_row_text(const model::RepositoryContext& context, const model::path_tree::TreeRow& row,
                         const git::PathSet& collapsed) {
  const git::status::StatusEntry* entry = nullptr;
  if (row.kind == RowKind::File) {
    auto found = context.status_map.find(row.path);
    if (found != context.status_map.end()) entry = &found->second;
  }
  const bool closed = row.kind == RowKind::Folder && collapsed.contains(row.path);
  return changes_row_text(row, context.path_state(row), entry, closed);
}

RowText changes_row_text(const model::path_tree::TreeRow& row, const model::PathState& state,
                         const git::status::StatusEntry* entry, bool closed) {
  const std::string_view path = row.path.native();
  const bool folder = row.kind == RowKind::Folder;
  closed = folder && closed;

  RowText out;
  out.reserve(5);
  if (state.conflicted) {
    out.push_back({"!", StyleRole::Error, {}});
    out.push_back({" ", {}, {}});
    out.push_back({"!", StyleRole::Error, {}});
  } else {
    out.push_back({std::string(change_glyph(state.index)), side_role(state.index, StyleRole::Success), {}});
    out.push_back({" ", {}, {}});
    out.push_back({std::string(change_glyph(state.worktree)), side_role(state.worktree, StyleRole::Warning), {}});
  }

  std::string lead = " ";
  const std::size_t depth = git::path_depth(path);
  for (std::size_t i = 1; i < depth; ++i) lead += "  ";
  lead += folder ? (closed ? "\u25b8" : "\u25be") : " ";
  lead += " ";
  out.push_back({std::move(lead), {}, {}});

  const LanguageIcon icon = folder ? (closed ? kClosedFolderIcon : kOpenFolderIcon) : language_icon(path);
  out.push_back({std::string(icon.utf8), {}, icon.accent});

  std::string name = " " + row_name(path);
  if (folder) name += "/";
  if (state.missing) name += "  (missing)";
  if (!folder && entry != nullptr) append_entry_suffixes(*entry, name);
  out.push_back({std::move(name), {}, {}});
  return out;
}

std::uint16_t changes_row_width(const model::RepositoryContext& context, const model::path_tree::TreeRow& row,
                                const git::PathSet& collapsed) {
  return row_width(changes_row_text(context, row, collapsed));
}

}  // namespace ovix::app

namespace ovix::app {

namespace {

// Moves `it` forward to the key equal to `path` and returns it, or `end` when the map has no such
// key; rows out of order fall back to a search.
template <typename Map>
typename Map::const_iterator advance_to(const Map& map, typename Map::const_iterator& it, std::string_view path) {
  while (it != map.end() && git::compare_paths(it->first.native(), path) < 0) ++it;
  if (it != map.end() && git::paths_equal(it->first.native(), path)) return it;
  return map.find(git::RepoPath(path));
}

}  // namespace

std::uint16_t measure_changes_rows(const model::RepositoryContext& context, std::span<const model::path_tree::TreeRow> rows,
                                   const git::PathSet& collapsed) {
  std::uint16_t widest = 0;
  auto file = context.status_map.begin();
  auto folder = context.folder_map.begin();
  for (const auto& row : rows) {
    RowText text;
    if (row.kind == RowKind::File) {
      auto found = advance_to(context.status_map, file, row.path.native());
      const bool known = found != context.status_map.end();
      text = changes_row_text(row, known ? model::file_state(found->second) : model::PathState{},
                              known ? &found->second : nullptr, false);
    } else {
      auto found = advance_to(context.folder_map, folder, row.path.native());
      text = changes_row_text(row, found != context.folder_map.end() ? found->second : model::PathState{}, nullptr,
                              collapsed.contains(row.path));
    }
    widest = std::max(widest, row_width(text));
  }
  return widest;
}

}  // namespace ovix::app
