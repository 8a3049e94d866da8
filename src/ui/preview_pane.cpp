/*
 * Composes the Preview pane from the outside in: frame with title and toggle line, hit entries for
 * the toggles, detail lines, then the body. Each step takes its space from what the one before
 * left, and drawing stops as soon as no cells remain. The body is an error, a hint or the diff
 * rows, in that order of precedence. The toggles are laid out twice, once as spans for the border
 * and once as hit rectangles, so both must follow the same widths.
 */
#include "ui/preview_pane.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/pane_texts.hpp"
#include "theme/role_style.hpp"
#include "tui/block.hpp"
#include "tui/paragraph.hpp"
#include "tui/saturating.hpp"
#include "tui/text.hpp"
#include "ui/list_view.hpp"
#include "ui/preview_details.hpp"
#include "ui/preview_rows.hpp"

namespace ovix::ui {

namespace {

using app::Pane;
using app::PreviewSource;
using theme::StyleRole;

constexpr std::uint16_t kNarrowBelow = 54;  // narrower panes show the toggles without labels

// One toggle button: the id its hit entry reports, the key and label texts, and the role of its
// marker while it is on.
struct Toggle {
  ButtonId id;
  std::string_view key;
  std::string_view label;
  std::string_view narrow_label;
  StyleRole on_role;
};

// The position in this array ties a toggle to its state, so toggle_states must return its values
// in the same order. The spaces inside the texts count as part of the button's width.
constexpr std::array<Toggle, 4> kToggles{{
    {ButtonId::DiffLayout, " i ", " inline", "", StyleRole::Success},
    {ButtonId::DiffWholeFile, " o ", " whole", "", StyleRole::Success},
    {ButtonId::DiffWhitespace, " w ", " ignore ws", "", StyleRole::Warning},
    {ButtonId::DiffWrap, " z ", " wrap ", " ", StyleRole::Success},
}};

std::array<bool, 4> toggle_states(const config::PreviewPreferences& p) {
  return {p.layout == config::PreviewLayout::Intraline, p.scope == config::PreviewScope::WholeFile,
          p.whitespace == config::WhitespaceMode::IgnoreAllSpace, p.word_wrap};
}

// Returns a borrowed pointer that is valid only as long as the snapshot's presentation holds the
// diff, or nullptr when there is no presentation or no diff in it.
const diff::PreparedDiff* prepared(const app::AppSnapshot& snapshot) {
  const auto& presentation = snapshot.view.preview_pane.presentation;
  return presentation && presentation->diff ? presentation->diff.get() : nullptr;
}

// True if the preference asks for it now or if the diff on show was requested that way. A diff
// made while whitespace was ignored thus keeps its warning after the preference is switched off.
bool whitespace_ignored(const app::AppSnapshot& snapshot) {
  const auto* diff = prepared(snapshot);
  return snapshot.view.preview_pane.preferences.whitespace == config::WhitespaceMode::IgnoreAllSpace ||
         (diff != nullptr && diff->diff.request.ignore_whitespace);
}

std::string_view source_word(const app::AppSnapshot& snapshot) {
  constexpr std::array<std::string_view, 3> kWords{"Diff", "Commit detail", "Repository detail"};
  // A focused source pane names itself. Only when the Preview has the focus does the stored source
  // decide.
  switch (snapshot.view.focused_pane) {
    case Pane::Changes: return kWords[0];
    case Pane::History: return kWords[1];
    case Pane::Context: return kWords[2];
    case Pane::Preview: break;
  }
  // Uses the enum's value as index, so the words must stand in the order of the PreviewSource
  // values.
  return kWords[static_cast<std::size_t>(snapshot.view.preview_pane.source)];
}

std::string_view target_word(const app::AppSnapshot& snapshot) {
  constexpr std::array<std::string_view, 5> kTargets{"worktree", "index", "commit", "range", "stash"};
  const auto* diff = prepared(snapshot);
  if (diff == nullptr) return "selection";
  // The words must stand in the order of the target variant's alternatives, since its index picks
  // one.
  return kTargets[diff->diff.request.target.value.index()];
}

// Walks the same columns as preview_toggle_line draws. On a wide pane at x 0 the first button is 3
// + 1 + 7 = 11 columns from column 1, and the next starts at 1 + 11 + 2 = 14.
void push_toggle_entries(tui::Rect area, bool narrow, HitEntries& hits) {
  const std::uint32_t right_border = static_cast<std::uint32_t>(area.x) + area.width - 1;
  std::uint32_t x = static_cast<std::uint32_t>(area.x) + 1;
  for (const auto& t : kToggles) {
    // The 1 is the column of the on/off circle between key and label.
    const auto width = static_cast<std::uint16_t>(
        t.key.size() + 1 + tui::display_width(narrow ? t.narrow_label : t.label));
    // A button that would reach the right border gets no entry at all, not a shortened one. The
    // sums are 32-bit, so they cannot wrap before this test.
    if (x + width <= right_border && x <= tui::kMaxCell) {
      const tui::Rect rect{static_cast<std::uint16_t>(x), tui::sat_sub(area.bottom(), 1), width, 1};
      hits.push_back({HitTarget{HitTarget::Button{t.id}}, rect, std::nullopt, true, false, 3});
    }
    // The 2 stands for the " ·" separator, which belongs to no button.
    x += width + 2;
  }
}

// " {source} · {target} · {scope} · {layout}{ · ⚠ WS IGNORED}{ · loading…} ".
std::string preview_title(const app::AppSnapshot& snapshot) {
  const auto& pane = snapshot.view.preview_pane;
  const auto& prefs = pane.preferences;
  std::string title = " ";
  title += source_word(snapshot);
  title += " \u00b7 ";
  title += target_word(snapshot);
  title += prefs.scope == config::PreviewScope::WholeFile ? " \u00b7 whole file" : " \u00b7 patch";
  title += prefs.layout == config::PreviewLayout::Intraline ? " \u00b7 intraline" : " \u00b7 unified";
  if (whitespace_ignored(snapshot)) title += " \u00b7 \u26a0 WS IGNORED";
  if (pane.loading) title += " \u00b7 loading\u2026";
  title += ' ';
  return title;
}

// The toggle buttons as the bottom border's title of a pane `width` columns wide.
tui::Line preview_toggle_line(const app::AppSnapshot& snapshot, const theme::Theme& theme, const tui::Style& border,
                              std::uint16_t width) {
  const bool narrow = width < kNarrowBelow;
  const auto states = toggle_states(snapshot.view.preview_pane.preferences);
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  tui::Line line;
  // Four toggles of three spans each and three separators make 15.
  line.spans.reserve(15);
  for (std::size_t i = 0; i < kToggles.size(); ++i) {
    const Toggle& t = kToggles[i];
    if (i > 0) line.spans.push_back({" \u00b7", border});
    line.spans.push_back({std::string(t.key), role(StyleRole::HintKey)});
    line.spans.push_back(states[i] ? tui::Span{"\u25cf", role(t.on_role)} : tui::Span{"\u25cb", role(StyleRole::Muted)});
    line.spans.push_back({std::string(narrow ? t.narrow_label : t.label), role(StyleRole::Muted)});
  }
  return line;
}

}  // namespace

void render_detail_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                        tui::Rect area, const tui::Style& border, HitEntries& hits) {
  const auto& pane = snapshot.view.preview_pane;
  tui::Block block;
  block.border_set = tui::BorderSet::Rounded;
  block.border_style = border;
  // Ignored whitespace changes the style of the whole block, not just the title.
  block.style = theme::role_style(theme, whitespace_ignored(snapshot) ? StyleRole::Warning : StyleRole::Panel);
  block.title = tui::Line{{{preview_title(snapshot), border}}, {}};
  block.bottom_title = preview_toggle_line(snapshot, theme, border, area.width);
  block.render(area, buf);
  // With a single row the bottom border has no row apart from the top one, so no buttons are
  // registered.
  if (area.height >= 2) push_toggle_entries(area, area.width < kNarrowBelow, hits);
  const tui::Rect inner = tui::Block::inner(area);
  if (inner.is_empty()) return;

  std::vector<tui::Line> details = preview_detail_lines(snapshot, theme);
  tui::Rect body = inner;
  if (!details.empty()) {
    // Leaves the body at least one row if there are two or more: 10 detail lines in 6 rows give a
    // header of 5. With one row the header takes it and the body is empty. The header never
    // exceeds the inner height, so the subtraction below cannot wrap.
    const std::uint16_t header = std::min<std::uint16_t>(
        tui::clamp_u16(details.size()), std::max<std::uint16_t>(tui::sat_sub(inner.height, 1), 1));
    tui::Paragraph p;
    p.lines = std::move(details);
    p.style = theme::role_style(theme, StyleRole::Text);
    p.render({inner.x, inner.y, inner.width, header}, buf);
    body = {inner.x, tui::sat_add(inner.y, header), inner.width, static_cast<std::uint16_t>(inner.height - header)};
  }
  if (body.is_empty()) return;

  // An error replaces the rows even when a diff is still prepared.
  if (pane.error) {
    draw_message(buf, theme, body, {"Diff unavailable\n" + *pane.error, StyleRole::Error}, false);
    return;
  }
  // The loading text appears only without a prepared diff. While a new one loads over an old one,
  // the old rows stay and just the title tells of it.
  if (prepared(snapshot) == nullptr) {
    draw_message(buf, theme, body,
                 {pane.loading ? "Loading built-in diff\u2026" : "Select a changed path to review its diff.",
                  StyleRole::Info},
                 false);
    return;
  }
  render_preview_rows(buf, snapshot, theme, body, hits);
}

}  // namespace ovix::ui
