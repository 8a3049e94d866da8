/*
 * Turns a hit target into a one-line hint. A visitor picks the text by the target's variant
 * alternative: some alternatives have a fixed sentence, others fill in a name looked up by enum
 * value, a file or folder noun, or a palette command's description and key. The lookup tables are
 * tied to their enums by position alone, so reordering an enum means reordering its table.
 */
#include "input/hover_hint.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace ovix::input {

namespace {

using ui::ButtonId;
using ui::HitTarget;

// By pane value: Changes, Preview, History, Context.
constexpr std::array<std::string_view, app::kPaneCount> kPaneNames{"Changes", "Preview", "History", "Context"};
// The route a tab opens, by the pane it carries.
constexpr std::array<std::string_view, app::kPaneCount> kTabRoutes{"Changes", "detail", "History",
                                                                   "repository collection"};
// Indexed by the context tab's value. A tab count raised without a new name here still compiles
// and leaves an empty last name; too many names do not compile.
constexpr std::array<std::string_view, app::kContextTabCount> kContextTabNames{"Branches", "Tags", "Remotes",
                                                                               "Stashes"};

// Buttons without a hint of their own do what their key does in the dialog they belong to.
constexpr std::string_view kSameAsKeyboard = "Activate this command using the same keyboard action";

// Indexed by ButtonId, so each text must stay at its button's value.
constexpr std::array<std::string_view, ui::kButtonCount> kButtonHints{
    "Toggle unified/inline diff rendering (i)",
    "Toggle patch/whole-file diff rendering (o)",
    "Toggle ignored whitespace review (w)",
    "Toggle Preview word wrap (z)",
    "Open contextual command palette (?)",
    "Quit ovix (q)",
    kSameAsKeyboard,  // DialogConfirm
    kSameAsKeyboard,  // DialogCancel
    kSameAsKeyboard,  // PromptConfirm
    kSameAsKeyboard,  // PromptCancel
    kSameAsKeyboard,  // RetryForceWithLease
    kSameAsKeyboard,  // RetryInteractive
    kSameAsKeyboard,  // RemoteSelect
    kSameAsKeyboard,  // PushSelect
    kSameAsKeyboard,  // PushCancel
    "Trust only this exact canonical repository path (t)",
};
// Ties the table's length to the last button: TrustBadge is 15 and there are 16 texts. A button
// added after it with a larger count stops the build here, but swapped texts go unnoticed.
static_assert(static_cast<std::size_t>(ButtonId::TrustBadge) + 1 == kButtonHints.size());

template <std::size_t N, typename E>
std::string_view pick(const std::array<std::string_view, N>& names, E value) {
  // A value outside the table yields an empty view instead of a read past the array; a negative
  // one becomes a huge index and fails the same test. With four pane names, 3 gives "Context" and
  // 4 gives nothing.
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : std::string_view{};
}

std::string_view row_noun(const ui::FileRowKey& file) {
  // Every row kind other than Folder reads as "file".
  return file.row.kind == model::path_tree::RowKind::Folder ? "folder" : "file";
}

std::string command_hint(app::PaletteCommand id) {
  // Description and key come from the command table, so a change there shows in the hint without
  // an edit here.
  const app::CommandInfo& info = app::command_info(id);
  return fmt::format("{} ({})", info.description, info.key);
}

// The visitor for the target's variant. Each alternative needs an overload it can be passed to, or
// the visit below does not compile.
struct Hint {
  std::string operator()(const HitTarget::PaneArea& t) const {
    return fmt::format("Click to focus {} · right-click commands", pick(kPaneNames, t.pane));
  }
  std::string operator()(const HitTarget::Tab& t) const {
    return fmt::format("Open {} route", pick(kTabRoutes, t.pane));
  }
  std::string operator()(const HitTarget::ContextTabArea& t) const {
    return fmt::format("Open {} route", pick(kContextTabNames, t.tab));
  }
  std::string operator()(const HitTarget::Button& t) const {
    const std::string_view text = pick(kButtonHints, t.id);
    // An id outside the table gets the general sentence too, so a button's hint is not blank.
    return std::string(text.empty() ? kSameAsKeyboard : text);
  }
  std::string operator()(const HitTarget::Change&) const { return "Select changed path · Shift range · Ctrl toggle"; }
  std::string operator()(const HitTarget::Hunk&) const {
    return "Select exact actionable hunk · Shift range · Ctrl toggle";
  }
  std::string operator()(const HitTarget::Commit&) const { return "Select commit · Shift extends a commit range"; }
  std::string operator()(const HitTarget::CommitRow& t) const {
    return fmt::format("Select committed {} · Preview shows only this path", row_noun(t.file));
  }
  std::string operator()(const HitTarget::CommitToggle&) const { return "Expand or collapse committed files (h/l)"; }
  std::string operator()(const HitTarget::Branch&) const { return "Select branch · Enter performs exact named switch"; }
  std::string operator()(const HitTarget::Tag&) const { return "Select read-only tag · Enter previews commit"; }
  std::string operator()(const HitTarget::Remote&) const { return "Select configured remote"; }
  std::string operator()(const HitTarget::RemoteChoice&) const { return "Select configured remote"; }
  std::string operator()(const HitTarget::PushTarget&) const { return "Select remote destination branch"; }
  std::string operator()(const HitTarget::Stash&) const { return "Select stash · apply actions retain it"; }
  std::string operator()(const HitTarget::StashRow& t) const {
    return fmt::format("Select stashed {} · Preview shows only this path", row_noun(t.file));
  }
  std::string operator()(const HitTarget::StashToggle&) const { return "Expand or collapse stashed files (h/l)"; }
  std::string operator()(const HitTarget::PaneDivider&) const {
    return "Drag to resize Preview · Shift-Left/Right uses the keyboard";
  }
  std::string operator()(const HitTarget::Scrollbar& t) const {
    // Part 1 is the one that drags; any other part value gets the paging text.
    return t.part == 1 ? "Drag to scroll viewport" : "Click to page viewport";
  }
  std::string operator()(const HitTarget::Command& t) const { return command_hint(t.id); }
  // Shares the palette row's text, so one command reads the same in both places.
  std::string operator()(const HitTarget::CommandBar& t) const { return command_hint(t.id); }
  std::string operator()(const HitTarget::Modal&) const { return "Modal surface"; }
};

}  // namespace

// The visit throws std::bad_variant_access if the variant is valueless.
std::string hover_hint(const ui::HitTarget& target) { return std::visit(Hint{}, target.value); }

}  // namespace ovix::input
