/*
 * Resolves a screen point to the entry that should react to it. Clicks and wheels share one walk
 * over the entries and differ in which entries they admit: a click considers all of them, a wheel
 * looks first for modals and then for wheel targets. Both reject an event from another layout
 * generation before looking at any entry.
 */
#include "ui/hit_map.hpp"

namespace ovix::ui {

namespace {

// Indexed by the enum's value, so the order must follow ButtonId; the assertion below checks the
// count, not the order.
constexpr std::array<std::string_view, kButtonCount> kButtonNames{
    "DiffLayout",    "DiffWholeFile", "DiffWhitespace",      "DiffWrap",         "HelpBadge",    "QuitBadge",
    "DialogConfirm", "DialogCancel",  "PromptConfirm",       "PromptCancel",     "RetryForceWithLease",
    "RetryInteractive", "RemoteSelect", "PushSelect",        "PushCancel",       "TrustBadge",
};
static_assert(kButtonNames.size() == static_cast<std::size_t>(ButtonId::TrustBadge) + 1);

// Indexed by HitTarget::Kind, which is the variant's index: a new alternative needs its name at
// the same position here.
constexpr std::array<std::string_view, kHitKindCount> kKindNames{
    "pane",   "tab",    "button",        "change",    "hunk",         "commit",      "commit-row", "commit-toggle",
    "context-tab", "branch", "tag",      "remote",    "remote-choice", "push-target", "stash",     "stash-row",
    "stash-toggle", "pane-divider", "scrollbar", "command", "command-bar", "modal",
};

// The walk over the entries that `take` admits: the last of the highest layer containing the point.
template <typename Take>
std::optional<std::size_t> walk(const HitEntries& entries, std::uint16_t x, std::uint16_t y, Take take) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HitEntry& entry = entries[i];
    if (!take(entry) || !entry.contains(x, y)) continue;
    // The >= lets a later entry win a tie. Layers 3, 4, 3 under one point give index 1; layers 3,
    // 3 give index 1 as well.
    if (!found || entry.layer >= entries[*found].layer) found = i;
  }
  return found;
}

}  // namespace

std::string_view button_name(ButtonId id) { return kButtonNames[static_cast<std::size_t>(id)]; }

std::string_view hit_kind_name(HitTarget::Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<std::size_t> HitMap::topmost(std::uint16_t x, std::uint16_t y) const {
  return walk(entries, x, y, [](const HitEntry&) { return true; });
}

ClickResolution HitMap::resolve_click(std::uint64_t event_generation, std::uint16_t x, std::uint16_t y) const {
  using Outcome = ClickResolution::Outcome;
  if (event_generation != generation) return {Outcome::Stale, std::nullopt};
  const auto found = topmost(x, y);
  if (!found) return {Outcome::Nothing, std::nullopt};
  return {entries[*found].clickable ? Outcome::Hit : Outcome::Absorbed, found};
}

WheelResolution HitMap::resolve_wheel(std::uint64_t event_generation, std::uint16_t x, std::uint16_t y) const {
  using Outcome = WheelResolution::Outcome;
  if (event_generation != generation) return {Outcome::Stale, std::nullopt};
  // Modals are sought on their own, whatever their layer, so a row drawn above a modal cannot let
  // the wheel through.
  const auto modal = walk(entries, x, y, [](const HitEntry& e) { return e.target.kind() == HitTarget::Kind::Modal; });
  if (modal) return {Outcome::Blocked, std::nullopt};
  // Entries that take no wheel are passed over rather than absorbing it, unlike a click on an
  // unclickable entry.
  const auto found = walk(entries, x, y, [](const HitEntry& e) { return e.wheel_target; });
  if (!found) return {Outcome::Focused, std::nullopt};
  const HitTarget& target = entries[*found].target;
  if (const auto* pane = std::get_if<HitTarget::PaneArea>(&target.value)) return {Outcome::Pane, pane->pane};
  if (const auto* bar = std::get_if<HitTarget::Scrollbar>(&target.value)) return {Outcome::Pane, bar->owner};
  // A wheel target of another kind names no pane: the wheel goes where the focus is.
  return {Outcome::Focused, std::nullopt};
}

}  // namespace ovix::ui
