/*
 * Paints a snapshot from the bottom up and collects, in the same pass, the rectangles that input
 * can hit. The layout mode picks the body: a short text, the focused pane alone, or each pane that
 * has a rectangle plus the divider. One entry list runs through all the drawing calls, so its
 * order follows the drawing order, and it leaves in the returned hit map together with the layout
 * generation. Later calls draw over earlier ones, which makes the order of calls in render_frame
 * part of the result.
 */
#include "ui/frame.hpp"

#include <array>
#include <string_view>

#include "platform/log.hpp"
#include "theme/role_style.hpp"
#include "tui/paragraph.hpp"
#include "ui/choosers.hpp"
#include "ui/command_palette.hpp"
#include "ui/commit_editor.hpp"
#include "ui/dialogs.hpp"
#include "ui/footer.hpp"
#include "ui/pane.hpp"
#include "ui/route_tabs.hpp"
#include "ui/status_row.hpp"

namespace ovix::ui {

namespace {

namespace log = platform::log;
using app::Pane;
using theme::StyleRole;

constexpr std::string_view kTarget = "ovix::ui";
// Indexed by the numeric value of the layout mode, so the order has to follow its enumerators.
constexpr std::array<std::string_view, 3> kModeNames{"Split", "Single", "Tiny"};
// Indexed by pane value, like kDescriptions below. A pane added without a name here still compiles
// and gets an empty one, because missing array initialisers are filled with empty views.
constexpr std::array<std::string_view, app::kPaneCount> kPaneNames{"changes", "preview", "history", "context"};
constexpr std::array<std::string_view, app::kContextTabCount> kTabNames{"Branches", "Tags", "Remotes", "Stashes"};
constexpr std::array<std::string_view, app::kPaneCount> kDescriptions{
    "Repository changes",
    "Built-in unified and intraline diff review.",
    "Paged commit graph with commit and range diff review.",
    "Branches, tags, remotes, and stashes repository collections.",
};

// Runs once per frame, so it returns before gathering anything unless debug logging is on.
void log_layout(const app::AppSnapshot& snapshot, tui::Rect area, const app::FrameLayout& layout, Pane master) {
  if (!log::enabled(log::Level::Debug, kTarget)) return;
  // The fields go out as a braced list whose length is fixed at each call, so optional ones arrive
  // as a parameter pack and each combination below needs its own call.
  const auto emit = [&](auto... extra) {
    log::write(
        log::Level::Debug, kTarget, "viewport layout rendered",
        {log::Field("generation", snapshot.view.layout_generation), log::Field("width", area.width),
         log::Field("height", area.height), log::Field("mode", kModeNames[static_cast<std::size_t>(layout.mode)]),
         log::Field("master_pane", kPaneNames[static_cast<std::size_t>(master)]), extra...});
  };
  const auto& master_rect = layout.pane(master);
  const auto& preview_rect = layout.pane(Pane::Preview);
  const auto& split = snapshot.view.master_width_override;
  const auto field = [](std::string_view name, std::uint16_t value) { return log::Field(name, value); };
  // Fields without a value are left out rather than written empty.
  if (master_rect && preview_rect && split) {
    emit(field("master_width", master_rect->width), field("preview_width", preview_rect->width),
         field("split_override", *split));
  } else if (master_rect && preview_rect) {
    emit(field("master_width", master_rect->width), field("preview_width", preview_rect->width));
  } else if (master_rect && split) {
    // The preview's width is logged only along with the master's; a preview without a master
    // rectangle adds nothing.
    emit(field("master_width", master_rect->width), field("split_override", *split));
  } else if (master_rect) {
    emit(field("master_width", master_rect->width));
  } else if (split) {
    emit(field("split_override", *split));
  } else {
    emit();
  }
}

// Makes the whole rectangle of a pane a hit target. render_frame calls it after render_pane, so
// this entry follows the ones the pane added for its own contents.
void push_pane_entry(HitEntries& hits, Pane pane, tui::Rect rect) {
  hits.push_back({HitTarget{HitTarget::PaneArea{pane}}, rect, std::nullopt, true, true, 1});
}

// Stands in for the panes when the mode is Tiny: the title, a key hint and a description of the
// focused pane, wrapped to the body. The whole body then counts as that pane's area.
void render_tiny_body(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Rect body,
                      HitEntries& hits) {
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  tui::Paragraph p;
  p.lines.push_back(tui::Line{{{compact_title(snapshot), role(StyleRole::FocusBorder)}}, {}});
  p.lines.push_back(tui::Line{{{"Terminal is small; Tab cycles routes and Esc returns.", role(StyleRole::Text)}}, {}});
  p.lines.push_back(tui::Line{
      {{std::string(kDescriptions[static_cast<std::size_t>(snapshot.view.focused_pane)]), role(StyleRole::Muted)}},
      {}});
  p.style = role(StyleRole::Panel);
  p.wrap = tui::Wrap{true};
  p.render(body, buf);
  push_pane_entry(hits, snapshot.view.focused_pane, body);
}

// Records where the divider can be grabbed and draws nothing itself. The region covers the column
// left of the preview and the preview's first column, over the height of the body: a preview at
// column 40 gives columns 39 and 40.
void render_divider_entry(const app::AppSnapshot& snapshot, const app::FrameLayout& layout, tui::Rect preview,
                          HitEntries& hits) {
  const tui::Rect body = layout.body;
  if (log::enabled(log::Level::Debug, kTarget)) {
    log::write(log::Level::Debug, kTarget, "preview divider hit region rendered",
               {log::Field("generation", snapshot.view.layout_generation), log::Field("divider_x", preview.x),
                log::Field("y", body.y), log::Field("height", body.height)});
  }
  const std::uint16_t x = tui::sat_sub(preview.x, 1);
  // The width also stays within the body and both sizes stop at the largest cell coordinate, so
  // the far edges do not overflow.
  const tui::Rect rect{x, body.y,
                       std::min<std::uint16_t>({2, body.width, static_cast<std::uint16_t>(tui::kMaxCell - x)}),
                       std::min<std::uint16_t>(body.height, tui::kMaxCell - body.y)};
  hits.push_back({HitTarget{HitTarget::PaneDivider{}}, rect, std::nullopt, true, false, 5});
}

void render_badge(tui::Buffer& buf, const theme::Theme& theme, tui::Rect rect, std::string_view text, ButtonId id,
                  HitEntries& hits) {
  tui::Paragraph p;
  p.lines.push_back(tui::Line::raw(std::string(text)));
  p.alignment = tui::Alignment::Center;
  p.style = theme::role_style(theme, StyleRole::KeyBadge);
  p.render(rect, buf);
  // A badge squeezed to no width leaves no entry behind.
  if (rect.width != 0) hits.push_back({HitTarget{HitTarget::Button{id}}, rect, std::nullopt, true, false, 3});
}

// "? Help" and "q Quit" at the right end of the tab bar, over whatever is there.
void render_badges(tui::Buffer& buf, const theme::Theme& theme, tui::Rect header, HitEntries& hits) {
  // Limiting the width first keeps the right edge within the cell range, so the cast below loses
  // nothing.
  const std::uint16_t w = std::min<std::uint16_t>(header.width, tui::kMaxCell - header.x);
  const std::uint16_t right = static_cast<std::uint16_t>(header.x + w);
  // Quit takes its 8 cells first and Help gets what remains. In a header of 80 cells starting at
  // 0, Quit begins at 72 and Help at 64; in one of 12, Help shrinks to 4, and in one of 8 or fewer
  // it has none.
  const std::uint16_t quit = std::min<std::uint16_t>(8, w);
  const std::uint16_t help = std::min<std::uint16_t>(8, w - quit);
  const tui::Rect quit_rect{static_cast<std::uint16_t>(right - quit), header.y, quit, header.height};
  const tui::Rect help_rect{static_cast<std::uint16_t>(quit_rect.x - help), header.y, help, header.height};
  render_badge(buf, theme, help_rect, "? Help", ButtonId::HelpBadge, hits);
  render_badge(buf, theme, quit_rect, "q Quit", ButtonId::QuitBadge, hits);
}

}  // namespace

// Works in two steps: a focused list pane answers directly, while Preview leaves the first switch
// and is named after its source in the second.
std::string compact_title(const app::AppSnapshot& snapshot) {
  const auto& view = snapshot.view;
  const auto tab_name = std::string(kTabNames[static_cast<std::size_t>(view.context_pane.tab)]);
  switch (view.focused_pane) {
    case Pane::Changes: return "Changes";
    case Pane::History: return "History";
    case Pane::Context: return tab_name;
    case Pane::Preview: break;
  }
  switch (view.preview_pane.source) {
    case app::PreviewSource::Changes: return "Changes / Diff";
    case app::PreviewSource::History: return "History / Commit detail";
    case app::PreviewSource::Context: break;
  }
  // Reached when Preview is focused on a Context item, giving for example "Tags / Detail".
  return tab_name + " / Detail";
}

namespace {

// Whether a dialog, the palette or a failure is showing: the frame beneath is dimmed.
bool overlay_open(const app::AppSnapshot& snapshot) {
  const auto& view = snapshot.view;
  // render_frame calls the overlay renderers only when this is true, so a new overlay needs its
  // state added here; otherwise it would stay invisible unless another one happened to be open.
  return view.palette_open || std::holds_alternative<app::MutationSlot::Failed>(snapshot.mutation_slot.value) ||
         std::holds_alternative<app::SyncSlot::Failed>(snapshot.sync_slot.value) || view.confirmation.has_value() ||
         view.composer.has_value() || view.name_prompt.has_value() || view.remote_picker.has_value() ||
         view.push_picker.has_value();
}

}  // namespace

// Sizes the layout by the frame's own area, then hands over to the overload below.
HitMap render_frame(tui::Frame& frame, const app::AppSnapshot& snapshot, const theme::Theme& theme) {
  return render_frame(frame, snapshot, theme, frame_inputs(snapshot, frame.area().size()));
}

HitMap render_frame(tui::Frame& frame, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                    const FrameInputs& inputs) {
  tui::Buffer& buf = frame.buffer();
  const tui::Rect area = frame.area();
  const app::FrameLayout& layout = inputs.layout;
  HitEntries hits;
  // Taken from the shown route rather than the focused pane, so that focusing Preview still yields
  // the master pane of its source.
  const Pane master = app::master_pane(shown_route(snapshot));
  log_layout(snapshot, area, layout, master);

  // Has to come first: it styles the whole area, and everything after it sets its own styles on
  // top.
  buf.set_style(area, theme::role_style(theme, StyleRole::Screen));

  switch (layout.mode) {
    case app::LayoutMode::Tiny: render_tiny_body(buf, snapshot, theme, layout.body, hits); break;
    case app::LayoutMode::Single:
      render_route_tabs(buf, snapshot, theme, layout, hits);
      // A pane the layout gave no rectangle is neither drawn nor made a hit target.
      if (const auto& rect = layout.pane(snapshot.view.focused_pane)) {
        render_pane(buf, snapshot, theme, snapshot.view.focused_pane, *rect, inputs, hits);
        push_pane_entry(hits, snapshot.view.focused_pane, *rect);
      }
      break;
    case app::LayoutMode::Split:
      render_route_tabs(buf, snapshot, theme, layout, hits);
      // All four panes are tried; the layout decides which of them are on screen by giving them a
      // rectangle.
      for (const Pane pane : {Pane::Changes, Pane::Preview, Pane::History, Pane::Context}) {
        const auto& rect = layout.pane(pane);
        if (!rect) continue;
        render_pane(buf, snapshot, theme, pane, *rect, inputs, hits);
        push_pane_entry(hits, pane, *rect);
      }
      // Comes after the loop, so the divider's entry follows those of the two panes it overlaps.
      if (const auto& preview = layout.pane(Pane::Preview)) render_divider_entry(snapshot, layout, *preview, hits);
      break;
  }

  // Runs in every mode, and after the route tabs, since the badges share the header with them and
  // would otherwise be overwritten.
  render_badges(buf, theme, layout.header, hits);
  render_status_row(buf, snapshot, theme, layout.status, hits);
  render_footer(buf, snapshot, theme, layout.footer, hits);

  // The frame beneath the overlays dims; each overlay is drawn over the ones before it.
  if (overlay_open(snapshot)) {
    // Must precede the overlays, or they would be dimmed along with the frame.
    buf.set_style(area, theme::role_style(theme, StyleRole::Backdrop));
    // The palette is checked here, whereas the calls below are made whichever overlay is open.
    if (snapshot.view.palette_open) render_command_palette(buf, snapshot, theme, area, hits);
    render_mutation_failure(buf, snapshot, theme, area, hits);
    render_sync_failure(buf, snapshot, theme, area, hits);
    render_confirmation(buf, snapshot, theme, area, hits);
    render_commit_editor(frame, snapshot, theme, area, hits);
    render_name_prompt(buf, snapshot, theme, area, hits);
    render_remote_chooser(buf, snapshot, theme, area, hits);
    render_push_chooser(buf, snapshot, theme, area, hits);
  }

  // Carries the same generation that the debug lines log, which lets a hit map be matched to its
  // layout.
  return HitMap{std::move(hits), snapshot.view.layout_generation};
}

}  // namespace ovix::ui
