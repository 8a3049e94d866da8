// The shapes under one frame, derived from its hit entries.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <variant>

#include "app/layout_source.hpp"
#include "app/palette_command.hpp"
#include "platform/utf8.hpp"
#include "terminal/ulmar/grid_shapes.hpp"

namespace ovix::terminal::ulmar {

namespace {

using theme::StyleRole;
using Radii = std::array<float, 4>;
using ui::ButtonId;
using ui::HitTarget;

// Collects one frame's shapes in the order they are added, which is also the order they are
// serialised in. The other methods go through add, so the record limit is kept there. The theme is
// held by reference and must outlive the builder.
struct Builder {
  const theme::Theme& theme;
  std::vector<GridShape> shapes;

  // The same limit that encode_grid_shapes enforces: a crowded frame loses its last shapes instead
  // of being refused whole with ShapeLimit.
  bool full() const { return shapes.size() >= kMaxShapeRecords; }

  // A shape over (x, y, w, h) shrunk by `dx` on the left and right and `dy` on the top and bottom.
  void add(const tui::Rect& rect, float dx, float dy, StyleRole role, Radii radii, bool overlay) {
    // Checked for each shape, since hint adds two: with 255 present, a chip's fill still fits and
    // its key part is dropped.
    if (full()) return;
    // The inset counts on both sides, so a tab at x 10 with width 8 and dx 0.15 becomes x 10.15,
    // width 7.7.
    shapes.push_back(GridShape{.color = shape_color(theme, role),
                               .x = static_cast<float>(rect.x) + dx,
                               .y = static_cast<float>(rect.y) + dy,
                               .width = static_cast<float>(rect.width) - 2.0F * dx,
                               .height = static_cast<float>(rect.height) - 2.0F * dy,
                               .radii = radii,
                               .overlay = overlay});
  }

  // A chip or dialog button: the whole of it, then its first `key_columns` columns.
  void hint(const tui::Rect& rect, std::size_t key_columns) {
    constexpr float kInset = 0.12F;
    add(rect, kInset, kInset, StyleRole::HintFill, {0.2F, 0.2F, 0.2F, 0.2F}, true);
    // Keeps the key part inside the button and its right edge within 65535: at x 65530 a width of
    // 10 leaves 5 columns.
    const std::size_t limit = std::min<std::size_t>(rect.width, 65535U - rect.x);
    const auto columns = static_cast<std::uint16_t>(std::min(key_columns, limit));
    if (columns == 0) return;
    // The inset also applies at the key part's own right edge, so 7 columns give a width of 6.76.
    add(tui::Rect{rect.x, rect.y, columns, rect.height}, kInset, kInset, StyleRole::HintKeyFill,
        {0.2F, 0.0F, 0.0F, 0.2F}, true);
  }

  void tab(const tui::Rect& rect, bool active) {
    if (active) {
      add(rect, 0.15F, 0.1F, StyleRole::TabActive, {0.8F, 0.8F, 0.25F, 0.25F}, true);
    } else {
      add(rect, 0.15F, 0.1F, StyleRole::Tab, {0.65F, 0.65F, 0.2F, 0.2F}, true);
    }
  }

  void scrollbar(const tui::Rect& rect, const HitTarget::Scrollbar& bar) {
    // The thumb has the smaller inset across the bar, so it is drawn thicker than the other parts:
    // 0.64 against 0.44 of a cell on a one-column vertical bar.
    const bool thumb = bar.part == 1;
    const float across = thumb ? 0.18F : 0.28F;
    const float along = 0.05F;
    const float dx = bar.vertical ? across : along;
    const float dy = bar.vertical ? along : across;
    // A width or height of zero or less would make encode_grid_shapes refuse the whole frame.
    if (static_cast<float>(rect.width) <= 2.0F * dx || static_cast<float>(rect.height) <= 2.0F * dy) return;
    add(rect, dx, dy, thumb ? StyleRole::ScrollThumb : StyleRole::SolidFill, {1.0F, 1.0F, 1.0F, 1.0F}, false);
  }
};

// The key part of a dialog, prompt or chooser button, in columns; none for other buttons.
std::optional<std::size_t> button_key_columns(ButtonId id) {
  // No value differs from 0: an unlisted button gets no hint at all, while 0 columns would still
  // paint the fill.
  switch (id) {
    case ButtonId::DialogConfirm: return 7;
    case ButtonId::DialogCancel: return 5;
    case ButtonId::PromptConfirm: return 7;
    case ButtonId::PromptCancel: return 5;
    case ButtonId::RetryForceWithLease: return 3;
    case ButtonId::RetryInteractive: return 3;
    case ButtonId::RemoteSelect: return 7;
    case ButtonId::PushSelect: return 7;
    case ButtonId::PushCancel: return 5;
    default: return std::nullopt;
  }
}

bool is_badge(ButtonId id) {
  return id == ButtonId::HelpBadge || id == ButtonId::QuitBadge || id == ButtonId::TrustBadge;
}

}  // namespace

std::vector<GridShape> build_grid_shapes(const app::AppSnapshot& snapshot, std::span<const ui::HitEntry> entries,
                                         const theme::Theme& theme) {
  if (!theme_paints_shapes(theme)) return {};
  // Found in a pass of its own, because a modal entry may come after entries that it covers.
  std::optional<std::uint8_t> modal_layer;
  for (const auto& entry : entries) {
    if (entry.target.kind() == HitTarget::Kind::Modal)
      modal_layer = std::max<std::uint8_t>(modal_layer.value_or(0), entry.layer);
  }
  const app::Route active = app::focused_route(snapshot.view);

  Builder builder{theme, {}};
  // Keyed by rectangle and layer, not by target: the first entry on the same cells wins, while the
  // same cells on another layer get their own shape.
  std::set<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint8_t>> used;
  for (const auto& entry : entries) {
    if (builder.full()) break;
    // With the topmost modal on layer 2, entries on layers 0 to 2 are skipped and layer 3 is kept.
    if (modal_layer && entry.layer <= *modal_layer) continue;
    const tui::Rect& rect = entry.rect;
    // An inset would turn an empty rectangle negative, for example 0 - 2 * 0.15 = -0.3.
    if (rect.width == 0 || rect.height == 0) continue;
    // The cells are claimed even when the entry's target gets no shape below.
    if (!used.emplace(rect.x, rect.y, rect.width, rect.height, entry.layer).second) continue;

    const auto& value = entry.target.value;
    if (const auto* tab = std::get_if<HitTarget::Tab>(&value)) {
      const app::Route route = tab->pane == app::Pane::History ? app::Route::History : app::Route::Changes;
      builder.tab(rect, route == active);
    } else if (const auto* context_tab = std::get_if<HitTarget::ContextTabArea>(&value)) {
      builder.tab(rect, app::context_route(context_tab->tab) == active);
    } else if (const auto* button = std::get_if<HitTarget::Button>(&value)) {
      if (is_badge(button->id)) {
        builder.add(rect, 0.15F, 0.12F, StyleRole::KeyBadge, {0.7F, 0.7F, 0.7F, 0.7F}, true);
      } else if (auto columns = button_key_columns(button->id)) {
        builder.hint(rect, *columns);
      }
    } else if (const auto* chip = std::get_if<HitTarget::CommandBar>(&value)) {
      // Counts characters rather than bytes, so a multi-byte key is not made too wide; a
      // one-character key takes 3 columns.
      builder.hint(rect, platform::utf8_character_count(app::command_info(chip->id).key) + 2);
    } else if (const auto* bar = std::get_if<HitTarget::Scrollbar>(&value)) {
      builder.scrollbar(rect, *bar);
    }
  }
  return std::move(builder.shapes);
}

}  // namespace ovix::terminal::ulmar
