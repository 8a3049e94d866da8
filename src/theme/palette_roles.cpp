/*
 * Resolves a style role to plain RGB colours from a palette, driven by a constant table with one
 * row per role. A row pairs a foreground rule and a background rule with attributes, and
 * palette_role_base interprets it, settling the fill first because a foreground guard may be
 * measured against that fill. A check at build time rejects rows whose guard needs a fill they do
 * not have.
 */
#include <array>

#include "theme/contrast.hpp"
#include "theme/role_base.hpp"

namespace ovix::theme {
namespace {

using enum tui::Modifier;
using S = PaletteSlot;

// Slot does no contrast work here: CursorText, BadgeText, AddedText and RemovedText were already
// guarded against their fills in derive_palette.
enum class FgRule : uint8_t {
  None,
  Slot,    // slot `a` as it is
  Ensure,  // slot `a`, guarded against `over`
  Pair,    // slot `a`, else `b`, guarded against `over`
  Best,    // the best of foreground, background, black and white against `over`, no 4.5 test
};

// None leaves the background absent instead of painting the Background slot. HintKey relies on
// this: its text colour was picked against HintKeyFill, a separate role, so it belongs on top of
// that fill.
enum class BgRule : uint8_t {
  None,
  Slot,  // slot `a`
  Mix,   // mix(`a`, `b`, t)
};

// What a guard is measured against: a slot, or the row's own fill.
inline constexpr std::optional<PaletteSlot> kFill = std::nullopt;

// `b` is read only by Pair, and `over` influences the result only for Ensure, Pair and Best. An
// empty `over` selects the row's own fill.
struct PaletteFg {
  FgRule rule = FgRule::None;
  PaletteSlot a = S::Foreground;
  PaletteSlot b = S::Foreground;
  std::optional<PaletteSlot> over = S::Background;
};

// `b` and `t` have meaning only for Mix; slot_bg fills them with placeholders.
struct PaletteBg {
  BgRule rule = BgRule::None;
  PaletteSlot a = S::Background;
  PaletteSlot b = S::Background;
  double t = 0.0;
};

// `attributes` applies when colours are drawn. The set for NoColor lives in a separate table and
// is added by palette_role_base.
struct PaletteRole {
  PaletteFg fg;
  PaletteBg bg;
  tui::Modifier attributes;
};

constexpr PaletteFg no_fg{};
constexpr PaletteBg no_bg{};
constexpr PaletteFg slot_fg(S s) { return {FgRule::Slot, s, s, S::Background}; }
// With kFill the guard follows a computed fill that has no slot of its own: DiffHunkHeader's
// Accent text is measured against the 0.1 mix of Background and Accent, not against Background.
constexpr PaletteFg ensure(S s, std::optional<S> over = S::Background) { return {FgRule::Ensure, s, s, over}; }
// The guard is fixed to Background, so this suits rows without a fill, which is how Success,
// Warning, Error and Info use it. A row with another fill would be measured against the wrong
// colour.
constexpr PaletteFg pair(S a, S b) { return {FgRule::Pair, a, b, S::Background}; }
// The two slots given here are not read: the Best case passes the palette's foreground and
// background to highest_contrast directly.
constexpr PaletteFg best_over_fill() { return {FgRule::Best, S::Foreground, S::Background, kFill}; }
constexpr PaletteBg slot_bg(S s) { return {BgRule::Slot, s, s, 0.0}; }
constexpr PaletteBg mix(S a, S b, double t) { return {BgRule::Mix, a, b, t}; }

// Indexed by StyleRole.
constexpr std::array<PaletteRole, kStyleRoleCount> kPaletteRoles{{
    {slot_fg(S::Foreground), slot_bg(S::Background), None},                         // Screen
    {ensure(S::Foreground, S::Bar), slot_bg(S::Bar), Dim},                          // Backdrop
    {slot_fg(S::Foreground), no_bg, None},                                          // Text
    {ensure(S::DimText), no_bg, None},                                              // Muted
    {slot_fg(S::Border), slot_bg(S::Background), None},                             // Border
    {slot_fg(S::Focus), slot_bg(S::Background), Bold},                              // FocusBorder
    {slot_fg(S::Foreground), slot_bg(S::Background), None},                         // Panel
    {slot_fg(S::CursorText), slot_bg(S::CursorFill), Bold},                         // ListCursor
    {ensure(S::Foreground, S::Bar), slot_bg(S::Bar), None},                         // Tab
    {slot_fg(S::BadgeText), slot_bg(S::BadgeFill), Bold},                           // TabActive
    {slot_fg(S::BadgeText), slot_bg(S::BadgeFill), Bold},                           // KeyBadge
    {slot_fg(S::HintKeyText), no_bg, Bold},                                         // HintKey
    {no_fg, slot_bg(S::HintKeyFill), None},                                         // HintKeyFill
    {ensure(S::Foreground, S::HintFill), no_bg, None},                              // HintLabel
    {no_fg, slot_bg(S::HintFill), None},                                            // HintFill
    {slot_fg(S::Border), slot_bg(S::Border), None},                                 // SolidFill
    {ensure(S::Accent), no_bg, Bold},                                               // ScrollThumb
    {ensure(S::Foreground, S::Bar), slot_bg(S::Bar), None},                         // StatusBar
    {best_over_fill(), mix(S::Background, S::Ansi13, 0.55), Bold},                  // ModeNormal
    {best_over_fill(), mix(S::Background, S::Ansi2, 0.55), Bold},                   // ModeInsert
    {ensure(S::Ansi12), no_bg, Bold},                                               // Heading
    {pair(S::Ansi10, S::Ansi2), no_bg, None},                                       // Success
    {pair(S::Ansi11, S::Ansi3), no_bg, Bold},                                       // Warning
    {pair(S::Ansi9, S::Ansi1), no_bg, Bold},                                        // Error
    {pair(S::Ansi12, S::Ansi4), no_bg, None},                                       // Info
    {ensure(S::Ansi13), no_bg, None},                                               // Graph
    {ensure(S::Ansi11), no_bg, Bold},                                               // Hash
    {ensure(S::Ansi12), no_bg, None},                                               // Subject
    {ensure(S::Ansi14), no_bg, Italic},                                             // Refs
    {ensure(S::DimText), no_bg, None},                                              // Secondary
    {ensure(S::Ansi13), no_bg, Bold},                                               // Folder
    {slot_fg(S::CursorText), slot_bg(S::CursorFill), Bold},                         // RowCursor
    {slot_fg(S::AddedText), slot_bg(S::AddedFill), None},                           // DiffAdded
    {slot_fg(S::RemovedText), slot_bg(S::RemovedFill), None},                       // DiffRemoved
    {slot_fg(S::Foreground), slot_bg(S::Background), None},                         // DiffContext
    {ensure(S::Accent, kFill), mix(S::Background, S::Accent, 0.1), Bold},           // DiffHunkHeader
    {ensure(S::Ansi13, kFill), mix(S::Background, S::Surface, 0.42), Bold},         // DiffFileHeader
    {ensure(S::DimText), no_bg, None},                                              // Gutter
    {ensure(S::Foreground, kFill), slot_bg(S::IntralineAddedFill), None},           // IntralineAdded
    {ensure(S::Foreground, kFill), slot_bg(S::IntralineRemovedFill), None},         // IntralineRemoved
    {no_fg, no_bg, Underlined},                                                     // Marked
    {no_fg, no_bg, Bold},                                                           // DiffCursor
}};

// Every guard measured against the fill has a fill to measure against.
consteval bool fill_guards_have_fills() {
  // Without this check, a guarded row with kFill and no background would compile and quietly be
  // measured against the Background slot through the value_or fallback below. None and Slot rows
  // are exempt because they measure nothing.
  for (const PaletteRole& r : kPaletteRoles) {
    const bool guarded = r.fg.rule == FgRule::Ensure || r.fg.rule == FgRule::Pair || r.fg.rule == FgRule::Best;
    if (guarded && !r.fg.over && r.bg.rule == BgRule::None) return false;
  }
  return true;
}
static_assert(fill_guards_have_fills());

}  // namespace

RoleBase palette_role_base(StyleRole role, const Palette& palette) {
  const auto i = static_cast<std::size_t>(role);
  // A role value past the table yields no colours and no attributes rather than an out-of-bounds
  // read. The lookup is purely positional, so the rows must keep the order of StyleRole.
  if (i >= kPaletteRoles.size()) return RoleBase{};
  const PaletteRole& r = kPaletteRoles[i];
  // Both attribute sets travel with the colours, as no depth is known here. role_style handles
  // NoColor before it calls this, so it takes only the first set.
  RoleBase base{std::nullopt, std::nullopt, r.attributes, no_color_attributes(role)};

  // This must run before the foreground switch: base.bg is what a kFill guard is measured against.
  switch (r.bg.rule) {
    case BgRule::None: break;
    case BgRule::Slot: base.bg = palette[r.bg.a]; break;
    case BgRule::Mix: base.bg = mix_linear_srgb(palette[r.bg.a], palette[r.bg.b], r.bg.t); break;
  }

  const tui::Rgb fg = palette[S::Foreground];
  const tui::Rgb bg = palette[S::Background];
  // StatusBar names Bar, so its text is measured against that slot; ModeNormal names nothing, so
  // its text is measured against the 0.55 mix just stored in base.bg.
  const tui::Rgb over = r.fg.over ? palette[*r.fg.over] : base.bg.value_or(bg);
  switch (r.fg.rule) {
    case FgRule::None: break;
    case FgRule::Slot: base.fg = palette[r.fg.a]; break;
    case FgRule::Ensure: base.fg = ensure_contrast(palette[r.fg.a], over, fg, bg); break;
    case FgRule::Pair: base.fg = ensure_contrast_pair(palette[r.fg.a], palette[r.fg.b], over, fg, bg); break;
    // Takes the winning candidate even when its contrast is low, so a mid-tone mode fill still
    // gets a text colour.
    case FgRule::Best: base.fg = highest_contrast(over, fg, bg); break;
  }
  return base;
}

}  // namespace ovix::theme
