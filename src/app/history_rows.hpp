#pragma once

// A commit row of the History pane (toggle, graph, short id, subject, refs) and the width of its
// graph column.

#include <cstdint>
#include <string_view>

#include "app/row_text.hpp"
#include "model/history/history_model.hpp"

namespace ovix::app {

// Columns of the drawn graph text of `entry` without its trailing blanks: one past the last cell
// the row draws in (its own lane, its parents' lanes, both ends of every lane that continues
// through it or the diagonal of one that steps one column left; lanes ending here draw nothing).
std::uint16_t history_graph_width(const model::history::HistoryEntry& entry);

// The row's pieces with `graph` (the graph text) and the toggle of an expanded or collapsed
// commit; the loading and error notes of an expanded commit are not part of it.
RowText commit_row_text(const git::history::Commit& commit, std::string_view graph, bool expanded);

std::uint16_t commit_row_width(const model::history::HistoryEntry& entry);

// The larger of `widest` and the widest commit row of `entries`.
std::uint16_t measure_commit_rows(const model::history::HistoryRows& entries, std::uint16_t widest);

}  // namespace ovix::app
