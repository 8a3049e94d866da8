#pragma once

// Turns a prepared diff into the Preview's display rows: per file its header and metadata, then
// either its hunks or, in the whole-file view, the selected side's lines with the hunks in place;
// then what acquisition cut off. Pure; never fails.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "diff/presentation.hpp"
#include "git/diff/exact_diff.hpp"

namespace ovix::diff::render {

// The rows of `diff`, which must have had its syntax prepared and its intra-line ranges filled;
// the options are kept in the result.
DiffPresentation build_diff_rows(const git::diff::ExactDiff& diff, PresentationOptions options);

// Appends the header row and the line rows of the hunk at `index` (from 0) of a file with `count`
// hunks, and raises `largest` by the line numbers. Ranges are copied only with `intraline`.
void hunk_rows(std::vector<DiffRow>& rows, std::uint32_t& largest, std::uint64_t file, const git::diff::DiffHunk& hunk,
               std::size_t index, std::size_t count, bool intraline);

// Appends the whole-file row of one line of the selected side (and the marker row after a line
// without terminator), numbered by the two counters as the file's status allows, and raises
// `largest` by those numbers.
void whole_file_line_row(std::vector<DiffRow>& rows, std::uint32_t& largest, std::uint64_t file,
                         git::diff::FileStatus status, std::string_view content, const git::diff::LineEntry& entry,
                         std::uint32_t old_counter, std::uint32_t new_counter, bool new_side);

}  // namespace ovix::diff::render
