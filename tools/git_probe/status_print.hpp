#pragma once

// Plain lines for the status, folder and tree records the context, status-parse and tree
// subcommands print. Paths are escaped and come last on their line, so spaces in them stay
// readable.

#include <filesystem>
#include <span>
#include <string>

#include "git/status/status_entry.hpp"
#include "model/path_state.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::probe {

// "entry XY=.M conflict=- index_mode=100644 worktree_mode=100644 index_id=<id>|- stages=-|1:<mode>:<id>,2:-,3:..
//  sub=N... presence=present original=-|<path> path=<path>"
std::string entry_line(const std::filesystem::path& path, const git::status::StatusEntry& entry);

// "folder conflicted=0 index=255 worktree=254 missing=1 path=<path>"
std::string folder_line(const std::filesystem::path& path, const model::PathState& state);

// "row <prefix>folder|file <path>" for every row, with the row's tree prefix.
void print_rows(std::span<const model::path_tree::TreeRow> rows);

// Prints "entries=N" and one entry line per entry.
void print_status(const git::status::StatusMap& map);

}  // namespace ovix::probe
