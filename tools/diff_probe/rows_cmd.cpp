/*
 * Implements three text commands that print diff rows, a rendered screen of them, and theme
 * styles. Each one reads its arguments through read_options, which leaves unknown words in rest:
 * the target for run_rows and run_render, the style names for run_styles. The first two build
 * their rows through presentation_of, and run_render then draws them into a buffer and prints its
 * cells. The name tables tie the printed words to enum values by position. Bad usage returns 2,
 * other failures return 1.
 */
#include "rows_cmd.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "diff/render/build_rows.hpp"
#include "diff/render/measure.hpp"
#include "diff/render/render_rows.hpp"
#include "probe_text/escape.hpp"
#include "probe_text/style_text.hpp"
#include "theme/role_style.hpp"
#include "theme/style_role.hpp"
#include "theme/syntax.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/text.hpp"

namespace ovix::diff_probe {

namespace {

using diff::DiffRow;
using probe_text::escape;
using probe_text::modifier_text;

// Indexed by the numeric value of RowKind, so the names must stay in the order of the enumerators.
constexpr std::array<std::string_view, 8> kKindNames{"FileHeader", "Message", "HunkHeader",      "Context",
                                                     "Added",      "Removed", "NoNewlineMarker", "Notice"};
// Read in both directions: role_of goes from a StyleRole value to its name, and run_styles turns
// the position of a name back into a StyleRole. The order must therefore match the enum. Too few
// names would still compile and leave empty ones at the end.
constexpr std::array<std::string_view, theme::kStyleRoleCount> kRoleNames{
    "Screen", "Backdrop", "Text", "Muted", "Border", "FocusBorder", "Panel", "ListCursor", "Tab",
    "TabActive", "KeyBadge", "HintKey", "HintKeyFill", "HintLabel", "HintFill", "SolidFill", "ScrollThumb",
    "StatusBar", "ModeNormal", "ModeInsert", "Heading", "Success", "Warning", "Error", "Info", "Graph",
    "Hash", "Subject", "Refs", "Secondary", "Folder", "RowCursor", "DiffAdded", "DiffRemoved", "DiffContext",
    "DiffHunkHeader", "DiffFileHeader", "Gutter", "IntralineAdded", "IntralineRemoved", "Marked",
    "DiffCursor",
};
// Indexed by the value that syntax_class returns, under the same ordering rule as the role names.
constexpr std::array<std::string_view, theme::kSyntaxClassCount> kClassNames{
    "String", "Type", "Comment", "Keyword", "Operator", "Function", "Method", "Constructor", "Constant",
    "Number", "Boolean", "Property", "Punctuation", "Delimiter", "MarkupHeading", "MarkupLink", "Tag",
    "Default",
};
// The position of a name is cast straight to ColorDepth, so "256" at position 1 selects the
// enumerator with value 1.
constexpr std::array<std::string_view, 4> kDepthNames{"truecolor", "256", "16", "none"};

// Returns the exit status so that callers can report and leave in one return statement, as usage
// does with 2.
int fail(const std::string& message) {
  std::fprintf(stderr, "ovix-diff-probe: %s\n", escape(message).c_str());
  return 1;
}

int usage() {
  std::fputs(
      "usage: ovix-diff-probe rows [--intraline] [--whole-file] [--detail] TARGET...\n"
      "       ovix-diff-probe render --width W --height H [--wrap] [--scroll N] [--hoff N] [--intraline]\n"
      "                              [--whole-file] [--cursor-hunk I] [--select-hunk I]... [--mark ROW]...\n"
      "                              [--theme NAME] [--depth truecolor|256|16|none] [--styles] TARGET...\n"
      "       ovix-diff-probe styles [--theme NAME] [--depth D] NAME...\n",
      stderr);
  return 2;
}

// The length limit stands in for an overflow check: the largest 19-digit number,
// 9999999999999999999, is below the 64-bit maximum of 18446744073709551615. Longer texts are
// refused even if leading zeros make their value small.
std::optional<std::uint64_t> number_of(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

std::string number_text(const std::optional<std::uint32_t>& n) { return n ? std::to_string(*n) : "-"; }

// An unset colour prints "none", which differs from "default", a colour that is set to the default
// kind. The last return covers a kind value outside the enumerators.
std::string color_text(const std::optional<tui::Color>& color) {
  if (!color) return "none";
  switch (color->kind) {
    case tui::Color::Kind::Default: return "default";
    case tui::Color::Kind::Basic: return fmt::format("ansi({})", color->index);
    case tui::Color::Kind::Indexed: return fmt::format("idx({})", color->index);
    case tui::Color::Kind::Rgb: return fmt::format("#{:02x}{:02x}{:02x}", color->rgb.r, color->rgb.g, color->rgb.b);
  }
  return "none";
}

std::string style_text(const tui::Style& s) {
  return fmt::format("fg={} bg={} add={} sub={}", color_text(s.fg), color_text(s.bg), modifier_text(s.add_modifier),
                     modifier_text(s.sub_modifier));
}

// The options shared by the commands; what is not an option is left for the target.
struct Options {
  bool intraline = false;
  bool whole_file = false;
  bool detail = false;
  bool wrap = false;
  bool styles = false;
  // Width and height have no default, so run_render can tell that one was not given and refuse to
  // run.
  std::optional<std::uint16_t> width;
  std::optional<std::uint16_t> height;
  std::uint64_t scroll = 0;
  std::uint16_t hoff = 0;
  // Hunks are given here by their position from 1, which run_render translates to hunk ids, while
  // marks are handed to the viewport unchanged.
  std::optional<std::uint64_t> cursor_hunk;
  std::vector<std::uint64_t> select_hunks;
  std::vector<std::uint64_t> marks;
  std::string theme = "terminal";  // the configuration's default
  theme::ColorDepth depth = theme::ColorDepth::TrueColor;
  std::vector<std::string_view> rest;
};

std::optional<Options> read_options(std::span<const std::string_view> args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // A pointer rather than an optional: g++ 12 at -O2 reports the inlined optional's payload as
    // maybe uninitialized (a false positive) and the warning is an error here.
    const std::string_view* value = i + 1 < args.size() ? &args[i + 1] : nullptr;
    // Steps over the value even when it does not parse, which does no harm because the callers
    // then give up on the whole argument list. A missing value also yields nothing, so "--width"
    // at the end is refused, while "--theme" at the end falls through to rest.
    const auto number = [&]() -> std::optional<std::uint64_t> {
      if (!value) return std::nullopt;
      ++i;
      return number_of(*value);
    };
    // Bounds the value before the cast, as 65536 would otherwise wrap to 0.
    const auto cell = [&](std::optional<std::uint64_t> n) -> std::optional<std::uint16_t> {
      if (!n || *n > 65535) return std::nullopt;
      return static_cast<std::uint16_t>(*n);
    };
    if (a == "--") {
      // Keeps the separator in rest and uses up all remaining arguments, which also ends the outer
      // loop.
      for (; i < args.size(); ++i) o.rest.push_back(args[i]);
    } else if (a == "--intraline") {
      o.intraline = true;
    } else if (a == "--whole-file") {
      o.whole_file = true;
    } else if (a == "--detail") {
      o.detail = true;
    } else if (a == "--wrap") {
      o.wrap = true;
    } else if (a == "--styles") {
      o.styles = true;
    } else if (a == "--width" || a == "--height" || a == "--hoff") {
      const auto n = cell(number());
      if (!n) return std::nullopt;
      if (a == "--width") o.width = *n;
      if (a == "--height") o.height = *n;
      if (a == "--hoff") o.hoff = *n;
    } else if (a == "--scroll" || a == "--cursor-hunk" || a == "--select-hunk" || a == "--mark") {
      const auto n = number();
      if (!n) return std::nullopt;
      if (a == "--scroll") o.scroll = *n;
      if (a == "--cursor-hunk") o.cursor_hunk = *n;
      if (a == "--select-hunk") o.select_hunks.push_back(*n);
      if (a == "--mark") o.marks.push_back(*n);
    } else if (a == "--theme" && value) {
      o.theme = std::string(*value);
      ++i;
    } else if (a == "--depth" && value) {
      const auto found = std::ranges::find(kDepthNames, *value);
      if (found == kDepthNames.end()) return std::nullopt;
      o.depth = static_cast<theme::ColorDepth>(found - kDepthNames.begin());
      ++i;
    } else {
      o.rest.push_back(a);
    }
  }
  return o;
}

// Writes status only when it returns nothing, so callers must return that status then and may
// ignore it otherwise. An empty error from prepare leads to the usage text, any other error is
// printed.
std::optional<diff::DiffPresentation> presentation_of(const Options& o, const PrepareTarget& prepare, int& status) {
  auto prepared = prepare(o.rest);
  if (!prepared) {
    status = prepared.error().empty() ? usage() : fail(prepared.error());
    return std::nullopt;
  }
  return diff::render::build_diff_rows(prepared->diff, {prepared->key, o.intraline, o.whole_file});
}

// The role row_style starts from for a row of this kind.
std::string role_of(diff::RowKind kind) {
  // Indexed by RowKind in the same order as kKindNames: message and no-newline rows share the
  // context role, and a notice takes the warning role.
  static constexpr std::array<theme::StyleRole, 8> kBase{
      theme::StyleRole::DiffFileHeader, theme::StyleRole::DiffContext, theme::StyleRole::DiffHunkHeader,
      theme::StyleRole::DiffContext,    theme::StyleRole::DiffAdded,   theme::StyleRole::DiffRemoved,
      theme::StyleRole::DiffContext,    theme::StyleRole::Warning};
  return std::string(kRoleNames[static_cast<std::size_t>(kBase[static_cast<std::size_t>(kind)])]);
}

// Starts with a space because run_rows appends the result right after the closing bar. Items are
// joined by commas and an empty list prints "-", so ranges 2 to 5 and 8 to 9 give
// "ranges=2-5,8-9".
std::string detail_of(const DiffRow& row) {
  std::string spans;
  for (const auto& s : row.spans) {
    spans += fmt::format("{}{}:{}@{}-{}", spans.empty() ? "" : ",", escape(s.name),
                         kClassNames[static_cast<std::size_t>(theme::syntax_class(s.name))], s.start, s.end);
  }
  std::string ranges;
  for (const auto& r : row.ranges) ranges += fmt::format("{}{}-{}", ranges.empty() ? "" : ",", r.start, r.end);
  return fmt::format(" role={} spans={} ranges={}", role_of(row.kind), spans.empty() ? "-" : spans,
                     ranges.empty() ? "-" : ranges);
}

std::optional<theme::Theme> theme_of(const Options& o) {
  auto t = theme::parse_theme(o.theme, o.depth);
  if (!t) return std::nullopt;
  return *t;
}

}  // namespace

int run_rows(std::span<const std::string_view> args, const PrepareTarget& prepare) {
  const auto o = read_options(args);
  if (!o) return usage();
  int status = 0;
  const auto p = presentation_of(*o, prepare, status);
  if (!p) return status;
  for (const DiffRow& row : *p->rows) {
    std::printf("%s %s %s %s |%s|%s\n", std::string(kKindNames[static_cast<std::size_t>(row.kind)]).c_str(),
                number_text(row.old_number).c_str(), number_text(row.new_number).c_str(), row.hunk ? "H" : "-",
                tui::sanitize(row.text).c_str(), o->detail ? detail_of(row).c_str() : "");
  }
  std::printf("largest=%u\n", p->largest_line_number);
  return 0;
}

int run_render(std::span<const std::string_view> args, const PrepareTarget& prepare) {
  const auto o = read_options(args);
  if (!o || !o->width || !o->height) return usage();
  // The theme is checked before the target is prepared, so a wrong name fails without that work.
  const auto t = theme_of(*o);
  if (!t) return fail("unknown theme " + o->theme);
  int status = 0;
  const auto p = presentation_of(*o, prepare, status);
  if (!p) return status;
  // Hunks are numbered from 1 in diff order, as their header rows come.
  std::vector<std::uint64_t> hunks;
  for (const DiffRow& row : *p->rows) {
    if (row.kind == diff::RowKind::HunkHeader && row.hunk) hunks.push_back(*row.hunk);
  }
  // Maps a position to the hunk's id, so 2 gives hunks[1]. Zero or a position past the last hunk
  // gives nothing: the cursor then stays unset and a selection is skipped, without an error.
  const auto hunk_id = [&](std::uint64_t ordinal) -> std::optional<std::uint64_t> {
    if (ordinal == 0 || ordinal > hunks.size()) return std::nullopt;
    return hunks[ordinal - 1];
  };
  diff::render::DiffViewport viewport;
  if (o->cursor_hunk) viewport.current_hunk = hunk_id(*o->cursor_hunk);
  for (const auto n : o->select_hunks) {
    if (const auto id = hunk_id(n)) viewport.selected_hunks.insert(*id);
  }
  viewport.marked_rows.insert(o->marks.begin(), o->marks.end());
  viewport.scroll = o->scroll;
  viewport.horizontal_offset = o->hoff;
  viewport.wrap = o->wrap;
  // The area starts at 0,0 and the buffer covers exactly it, so the loops below can use x and y
  // directly as cell coordinates.
  const tui::Rect area{0, 0, *o->width, *o->height};
  tui::Buffer buf(area);
  diff::render::render_diff_rows(buf, area, *p, *t, viewport);
  for (std::uint16_t y = 0; y < area.height; ++y) {
    std::string line;
    for (std::uint16_t x = 0; x < area.width; ++x) line += buf.cell(x, y)->symbol;
    std::printf("|%s|\n", line.c_str());  // cell symbols hold no control character
    if (!o->styles) continue;
    std::uint16_t start = 0;
    // Groups neighbouring cells with equal colours and modifier into one printed run with
    // inclusive ends. x goes one past the last column so that the final run is printed too: with
    // width 5 and a change at column 3, the lines are 0-2 and 3-4.
    for (std::uint16_t x = 1; x <= area.width; ++x) {
      const tui::Cell& first = *buf.cell(start, y);
      if (x < area.width) {
        const tui::Cell& c = *buf.cell(x, y);
        if (c.fg == first.fg && c.bg == first.bg && c.modifier == first.modifier) continue;
      }
      // Only one modifier field is read from a cell, so the sub part is a fixed dash that keeps
      // the line in the form style_text prints.
      std::printf("  %u-%u fg=%s bg=%s add=%s sub=-\n", start, x - 1, color_text(first.fg).c_str(),
                  color_text(first.bg).c_str(), modifier_text(first.modifier).c_str());
      start = x;
    }
  }
  // Measured on the whole presentation without the viewport, so scroll and offset do not enter
  // into it.
  std::printf("content_width=%u\n", diff::render::content_width(*p));
  return 0;
}

int run_styles(std::span<const std::string_view> args) {
  const auto o = read_options(args);
  if (!o || o->rest.empty()) return usage();
  const auto t = theme_of(*o);
  if (!t) return fail("unknown theme " + o->theme);
  // Names are handled and printed in turn, so an unknown role ends the command with 1 after the
  // lines of the names before it.
  for (const std::string_view name : o->rest) {
    tui::Style style;
    if (name.starts_with("capture:")) {
      // The prefix is 8 characters long, so "capture:keyword" looks up "keyword". Names without it
      // must match a role name exactly, including case.
      style = theme::syntax_capture_style(*t, name.substr(8));
    } else {
      const auto found = std::ranges::find(kRoleNames, name);
      if (found == kRoleNames.end()) return fail("unknown role " + std::string(name));
      style = theme::role_style(*t, static_cast<theme::StyleRole>(found - kRoleNames.begin()));
    }
    std::printf("%s %s\n", escape(name).c_str(), style_text(style).c_str());
  }
  return 0;
}

}  // namespace ovix::diff_probe
