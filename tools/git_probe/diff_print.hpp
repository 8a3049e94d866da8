#pragma once

// Plain lines for the records of an exact diff, as the diff-parse and diff-acquire subcommands
// print them. Free text stands between vertical lines (|...|); a value inside a key=value field
// has its spaces escaped too, so every field stays one word; an absent value is "-".

#include <string>

#include "git/diff/exact_diff.hpp"

namespace ovix::probe {

// escape() with a space also shown as \x20.
std::string escape_field(std::string_view bytes);

// "file <Status> old=<path> new=<path> old_id=<id> new_id=<id> old_mode=<%06o> new_mode=<%06o>
//  similarity=<n> special=<S> id=<%016x>"
std::string file_line(const git::diff::DiffFile& file);

// The file line, then (unless `summary`) each hunk line with its lines:
//   "hunk <old_start>,<old_count> <new_start>,<new_count> ws=<0|1> id=<%016x> |<header>|"
//   "  <ctx|add|del|eol> <old> <new> <lf|crlf|none>[ <old|new|both>] |<text>|"
// With `raw`, "  header |...|" after the file line and "  patch |...|" after each hunk line.
void print_file(const git::diff::DiffFile& file, bool summary, bool raw);

}  // namespace ovix::probe
