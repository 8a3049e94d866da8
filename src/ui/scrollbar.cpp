/*
 * Computes where a scrollbar's thumb lies and draws the bar in two layers, first the track and
 * then the heavier thumb over it. scrollbar_geometry does the arithmetic without drawing, and
 * render_scrollbar stores its result in both hit entries. A bar with nothing to scroll has no
 * geometry, so it is neither drawn nor registered.
 */
#include "ui/scrollbar.hpp"

#include <algorithm>
#include <string>

#include "theme/role_style.hpp"
#include "tui/paragraph.hpp"
#include "tui/saturating.hpp"

namespace ovix::ui {

std::optional<ScrollbarGeometry> scrollbar_geometry(const ScrollbarSpec& spec) {
  const tui::Rect area = spec.area;
  const std::uint32_t track = spec.vertical ? area.height : area.width;
  if (spec.content == 0 || track == 0) return std::nullopt;
  const std::uint32_t content = spec.content;
  const std::uint32_t view = std::max<std::uint32_t>(spec.viewport, 1);
  // The thumb's share of the track is the viewport's share of the whole, and at least one cell.
  // With content 70, viewport 30 and track 30 it is 30 * 30 / 100 = 9.
  const std::uint32_t thumb = std::clamp<std::uint32_t>(view * track / (content + view), 1, track);
  // Scales the offset to the free part of the track, here 21 cells: offset 35 gives 10, and offset
  // 70 gives 21, where the thumb ends with the track. An offset past the content counts as the
  // content.
  const std::uint32_t position = std::min<std::uint32_t>(content, spec.offset) * (track - thumb) / content;

  ScrollbarGeometry out{area, {}, spec.content, spec.viewport};
  if (spec.vertical) {
    const std::uint16_t start = tui::clamp_u16(std::uint32_t{area.y} + position);
    const auto length = static_cast<std::uint16_t>(std::min<std::uint32_t>(thumb, tui::kMaxCell - start));
    out.thumb = {area.x, start, static_cast<std::uint16_t>(area.x == tui::kMaxCell ? 0 : 1), length};
  } else {
    const std::uint16_t start = tui::clamp_u16(std::uint32_t{area.x} + position);
    const auto length = static_cast<std::uint16_t>(std::min<std::uint32_t>(thumb, tui::kMaxCell - start));
    out.thumb = {start, area.y, length, static_cast<std::uint16_t>(area.y == tui::kMaxCell ? 0 : 1)};
  }
  return out;
}

namespace {

// `symbol` once per cell of the bar's length: a column of rows, or one row.
tui::Paragraph bar_text(bool vertical, std::string_view symbol, std::uint16_t length, const tui::Style& style) {
  tui::Paragraph p;
  if (vertical) {
    p.lines.assign(length, tui::Line::raw(std::string(symbol)));
  } else {
    std::string row;
    row.reserve(symbol.size() * length);
    for (std::uint16_t i = 0; i < length; ++i) row += symbol;
    p.lines.push_back(tui::Line::raw(std::move(row)));
  }
  p.style = style;
  return p;
}

}  // namespace

void render_scrollbar(tui::Buffer& buf, const theme::Theme& theme, HitEntries& hits, const ScrollbarSpec& spec) {
  const auto geometry = scrollbar_geometry(spec);
  if (!geometry) return;
  const tui::Rect area = spec.area;
  const tui::Rect thumb = geometry->thumb;
  bar_text(spec.vertical, spec.vertical ? "\u2502" : "\u2500", spec.vertical ? area.height : area.width,
           theme::role_style(theme, theme::StyleRole::Muted))
      .render(area, buf);
  // Must follow the track, whose cells it overwrites.
  bar_text(spec.vertical, spec.vertical ? "\u2503" : "\u2501", spec.vertical ? thumb.height : thumb.width,
           theme::role_style(theme, theme::StyleRole::ScrollThumb))
      .render(thumb, buf);

  hits.push_back({HitTarget{HitTarget::Scrollbar{spec.vertical, spec.owner, 0}}, area, geometry, true, true, 3});
  hits.push_back({HitTarget{HitTarget::Scrollbar{spec.vertical, spec.owner, 1}}, thumb, geometry, true, true, 4});
}

}  // namespace ovix::ui
