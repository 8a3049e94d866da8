/*
 * Turns status entries, folder states and tree rows into single lines of text. The two line
 * builders return a string without a newline, and the two print functions write to standard
 * output. `print_status` passes map entries through `entry_line`, which leans on the small helpers
 * for values that may be absent. Such values print as a placeholder, so the fields keep their
 * number and order.
 */
#include "status_print.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>

#include "git/status/status_fields.hpp"
#include "model/path_tree/row_prefix.hpp"
#include "probe.hpp"

namespace ovix::probe {

namespace {

using git::status::ChangeCode;

// Indexed by the numeric value of the entry's conflict, so the names must stay in the order of
// that enum. `operator[]` does no bounds check, so a new enumerator needs a name here too.
constexpr std::array<std::string_view, 8> kConflictNames{
    "added-by-us", "added-by-them", "deleted-by-us", "deleted-by-them",
    "both-added",  "both-deleted",  "both-modified", "other-unmerged",
};
// Indexed by the numeric value of `presence`, under the same rule.
constexpr std::array<std::string_view, 3> kPresenceNames{"present", "missing", "unknown"};

char code_letter(const std::optional<ChangeCode>& code) { return code ? git::status::change_code_letter(*code) : '.'; }

// Modes print in octal, padded to six digits: 33188 becomes "100644".
std::string mode_text(const std::optional<std::uint32_t>& mode) { return mode ? fmt::format("{:06o}", *mode) : "-"; }

// Stages are numbered from 1, so array index 0 prints as stage 1. With only the first one set the
// text is "1:100644:<id>,2:-,3:-", while "-" alone means the entry has no stages at all.
std::string stages_text(const std::optional<git::status::UnmergedStages>& stages) {
  if (!stages) return "-";
  std::string out;
  for (std::size_t k = 0; k < stages->size(); ++k) {
    if (k > 0) out += ',';
    const auto& stage = (*stages)[k];
    out += stage ? fmt::format("{}:{:06o}:{}", k + 1, stage->mode, stage->id) : fmt::format("{}:-", k + 1);
  }
  return out;
}

}  // namespace

std::string entry_line(const std::filesystem::path& path, const git::status::StatusEntry& entry) {
  // The three flags keep fixed places after the "S": a changed commit plus untracked changes gives
  // "SC.U". "N..." means that none of the three is set.
  std::string sub = entry.submodule_commit_changed || entry.submodule_tracked_changes ||
                            entry.submodule_untracked_changes
                        ? fmt::format("S{}{}{}", entry.submodule_commit_changed ? 'C' : '.',
                                      entry.submodule_tracked_changes ? 'M' : '.',
                                      entry.submodule_untracked_changes ? 'U' : '.')
                        : "N...";
  return fmt::format(
      "entry XY={}{} conflict={} index_mode={} worktree_mode={} index_id={} stages={} sub={} presence={} original={} "
      "path={}",
      code_letter(entry.index_code), code_letter(entry.worktree_code),
      entry.conflict ? kConflictNames[static_cast<std::size_t>(*entry.conflict)] : "-", mode_text(entry.index_mode),
      mode_text(entry.worktree_mode), entry.index_id.value_or("-"), stages_text(entry.stages), sub,
      kPresenceNames[static_cast<std::size_t>(entry.presence)],
      entry.original_path ? escape(entry.original_path->native()) : "-", escape(path.native()));
}

std::string folder_line(const std::filesystem::path& path, const model::PathState& state) {
  return fmt::format("folder conflicted={} index={} worktree={} missing={} path={}", state.conflicted ? 1 : 0,
                     state.index, state.worktree, state.missing ? 1 : 0, escape(path.native()));
}

void print_rows(std::span<const model::path_tree::TreeRow> rows) {
  // Prefixes are worked out for the whole span at once and matched to the rows by index, so pass
  // the complete list, not slices of it.
  auto prefixes = model::path_tree::row_prefixes(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    std::printf("row %s%s %s\n", prefixes[i].c_str(), row.kind == model::path_tree::RowKind::Folder ? "folder" : "file",
                escape(row.path.native()).c_str());
  }
}

void print_status(const git::status::StatusMap& map) {
  std::printf("entries=%zu\n", map.size());
  for (const auto& [path, entry] : map) std::printf("%s\n", entry_line(path, entry).c_str());
}

}  // namespace ovix::probe
