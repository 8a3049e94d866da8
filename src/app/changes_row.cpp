#include "app/changes_row.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "app/display_id.hpp"
#include "app/language_icon.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"
#include "tui/saturating.hpp"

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

// The last component of a path and how many components it has, in one walk and without copying.
struct PathTail {
  std::string_view name;  // the whole path when it has no component
  std::size_t depth = 0;
};

PathTail path_tail(std::string_view path) {
  PathTail tail{path, 0};
  git::PathComponents walk(path);
  for (std::string_view component; walk.next(component); ++tail.depth) tail.name = component;
  return tail;
}

bool has_suffixes(bool folder, const model::PathState& state, const git::status::StatusEntry* entry) {
  if (state.missing) return true;
  if (folder || entry == nullptr) return false;
  return entry->conflict || entry->stages || entry->original_path || entry->submodule_commit_changed ||
         entry->submodule_tracked_changes || entry->submodule_untracked_changes;
}

// The last piece of a row: the name, a folder's slash and the suffixes.
std::string name_piece(std::string_view name, bool folder, const model::PathState& state,
                       const git::status::StatusEntry* entry) {
  std::string out = " " + platform::shown_bytes(name);
  if (folder) out += "/";
  if (state.missing) out += "  (missing)";
  if (!folder && entry != nullptr) append_entry_suffixes(*entry, out);
  return out;
}

// Widths of the fixed pieces, measured once from the texts the rows draw.
std::uint16_t glyph_width(std::uint8_t side) {
  static const auto widths = [] {
    std::array<std::uint16_t, 256> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = text_width(change_glyph(static_cast<std::uint8_t>(i)));
    return out;
  }();
  return widths[side];
}

std::uint16_t marker_width(bool folder, bool closed) {
  static const std::array<std::uint16_t, 3> widths{text_width(" "), text_width("\u25be"), text_width("\u25b8")};
  return widths[folder ? (closed ? 2 : 1) : 0];
}

// Every file icon is as wide as every other one today; the lookup by language is kept for a table
// where they differ.
std::uint16_t icon_width(bool folder, bool closed, std::string_view path) {
  static const std::optional<std::uint16_t> uniform = [] {
    const auto& table = language_icon_table();
    const std::uint16_t first = text_width(table.front().utf8);
    for (const auto& icon : table) {
      if (text_width(icon.utf8) != first) return std::optional<std::uint16_t>{};
    }
    return std::optional<std::uint16_t>{first};
  }();
  static const std::array<std::uint16_t, 2> folders{text_width(kOpenFolderIcon.utf8),
                                                    text_width(kClosedFolderIcon.utf8)};
  if (folder) return folders[closed ? 1 : 0];
  return uniform ? *uniform : text_width(language_icon(path).utf8);
}

// What the context holds for a row: its state, a file's status entry and whether it is a
// collapsed folder.
struct HeldForRow {
  model::PathState state;
  const git::status::StatusEntry* entry = nullptr;
  bool closed = false;
};

HeldForRow held_for(const model::RepositoryContext& context, const model::path_tree::TreeRow& row,
                    const git::PathSet& collapsed) {
  HeldForRow held{context.path_state(row), nullptr, false};
  if (row.kind == RowKind::File) {
    auto found = context.status_map.find(row.path);
    if (found != context.status_map.end()) held.entry = &found->second;
  } else {
    held.closed = collapsed.contains(row.path);
  }
  return held;
}

}  // namespace

std::string row_name(std::string_view path) { return platform::shown_bytes(path_tail(path).name); }

RowText changes_row_text(const model::RepositoryContext& context, const model::path_tree::TreeRow& row,
                         const git::PathSet& collapsed) {
  const auto held = held_for(context, row, collapsed);
  return changes_row_text(row, held.state, held.entry, held.closed);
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

  const PathTail tail = path_tail(path);
  std::string lead = " ";
  for (std::size_t i = 1; i < tail.depth; ++i) lead += "  ";
  lead += folder ? (closed ? "\u25b8" : "\u25be") : " ";
  lead += " ";
  out.push_back({std::move(lead), {}, {}});

  const LanguageIcon icon = folder ? (closed ? kClosedFolderIcon : kOpenFolderIcon) : language_icon(path);
  out.push_back({std::string(icon.utf8), {}, icon.accent});

  out.push_back({name_piece(tail.name, folder, state, entry), {}, {}});
  return out;
}

std::uint16_t changes_row_width(const model::path_tree::TreeRow& row, const model::PathState& state,
                                const git::status::StatusEntry* entry, bool closed) {
  // The sum of the widths of changes_row_text's pieces, without building them: only a name that is
  // not plain ASCII, or one with suffixes, is built to be measured.
  const std::string_view path = row.path.native();
  const bool folder = row.kind == RowKind::Folder;
  closed = folder && closed;
  const PathTail tail = path_tail(path);
  std::size_t width =
      state.conflicted ? 2 * text_width("!") + 1 : glyph_width(state.index) + 1 + glyph_width(state.worktree);
  width += 2 + 2 * (tail.depth > 1 ? tail.depth - 1 : 0) + marker_width(folder, closed);
  width += icon_width(folder, closed, path);
  if (!has_suffixes(folder, state, entry) && is_plain_ascii(tail.name)) {
    width += 1 + tail.name.size() + (folder ? 1 : 0);
  } else {
    width += text_width(name_piece(tail.name, folder, state, entry));
  }
  return tui::clamp_u16(width);
}

std::uint16_t changes_row_width(const model::RepositoryContext& context, const model::path_tree::TreeRow& row,
                                const git::PathSet& collapsed) {
  const auto held = held_for(context, row, collapsed);
  return changes_row_width(row, held.state, held.entry, held.closed);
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
    std::uint16_t width = 0;
    if (row.kind == RowKind::File) {
      auto found = advance_to(context.status_map, file, row.path.native());
      const bool known = found != context.status_map.end();
      width = changes_row_width(row, known ? model::file_state(found->second) : model::PathState{},
                                known ? &found->second : nullptr, false);
    } else {
      auto found = advance_to(context.folder_map, folder, row.path.native());
      width = changes_row_width(row, found != context.folder_map.end() ? found->second : model::PathState{}, nullptr,
                                collapsed.contains(row.path));
    }
    widest = std::max(widest, width);
  }
  return widest;
}

}  // namespace ovix::app
