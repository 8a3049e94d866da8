#pragma once

// What the mouse can act on in one frame: the regions the renderers record while they draw, in
// drawing order, stamped with the layout generation of the snapshot the frame came from. The
// resolution below is the only hit test there is: mouse input and the render probe both call it,
// so what is drawn and what a click does cannot disagree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/context_selection.hpp"
#include "app/palette_command.hpp"
#include "app/pane.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"
#include "tui/rect.hpp"

namespace ovix::ui {

// The buttons a click can press, with the byte value the mouse code maps to an action.
enum class ButtonId : std::uint8_t {
  DiffLayout = 0,
  DiffWholeFile = 1,
  DiffWhitespace = 2,
  DiffWrap = 3,
  HelpBadge = 4,
  QuitBadge = 5,
  DialogConfirm = 6,
  DialogCancel = 7,
  PromptConfirm = 8,
  PromptCancel = 9,
  RetryForceWithLease = 10,
  RetryInteractive = 11,
  RemoteSelect = 12,
  PushSelect = 13,
  PushCancel = 14,
  TrustBadge = 15,
};
inline constexpr std::size_t kButtonCount = 16;

// "HelpBadge", "QuitBadge", ...
std::string_view button_name(ButtonId id);

// Where a scrollbar was drawn, as mouse input needs it to turn a click or a drag into an offset.
struct ScrollbarGeometry {
  tui::Rect track;
  tui::Rect thumb;
  std::uint16_t content = 0;   // offsets beyond the first viewport
  std::uint16_t viewport = 0;  // as passed, not raised to 1
  friend bool operator==(const ScrollbarGeometry&, const ScrollbarGeometry&) = default;
};

// A file or folder row of a commit's or a stash's file tree: its kind and path, and the byte the
// tree builder gave its files (0 stash files, 1 commit files).
struct FileRowKey {
  model::path_tree::TreeRow row;
  std::uint8_t file_value = 0;
  friend bool operator==(const FileRowKey&, const FileRowKey&) = default;
};

// What a region stands for. Every kind owns copies of its texts, so a map outlives its snapshot.
struct HitTarget {
  struct PaneArea {
    app::Pane pane = app::Pane::Changes;
    friend bool operator==(const PaneArea&, const PaneArea&) = default;
  };
  struct Tab {
    app::Pane pane = app::Pane::Changes;  // Changes or History
    friend bool operator==(const Tab&, const Tab&) = default;
  };
  struct Button {
    ButtonId id = ButtonId::HelpBadge;
    friend bool operator==(const Button&, const Button&) = default;
  };
  struct Change {
    model::path_tree::TreeRow row;
    friend bool operator==(const Change&, const Change&) = default;
  };
  struct Hunk {
    std::uint64_t id = 0;
    friend bool operator==(const Hunk&, const Hunk&) = default;
  };
  struct Commit {
    std::string id;
    friend bool operator==(const Commit&, const Commit&) = default;
  };
  struct CommitRow {
    FileRowKey file;
    std::string commit;
    friend bool operator==(const CommitRow&, const CommitRow&) = default;
  };
  struct CommitToggle {
    std::string commit;
    friend bool operator==(const CommitToggle&, const CommitToggle&) = default;
  };
  struct ContextTabArea {
    app::ContextTab tab = app::ContextTab::Branches;
    friend bool operator==(const ContextTabArea&, const ContextTabArea&) = default;
  };
  struct Branch {
    std::string full_name;
    friend bool operator==(const Branch&, const Branch&) = default;
  };
  struct Tag {
    std::string full_name;
    friend bool operator==(const Tag&, const Tag&) = default;
  };
  struct Remote {
    std::string name;
    friend bool operator==(const Remote&, const Remote&) = default;
  };
  struct RemoteChoice {
    std::string remote;
    friend bool operator==(const RemoteChoice&, const RemoteChoice&) = default;
  };
  struct PushTarget {
    std::string remote;
    std::string branch;
    friend bool operator==(const PushTarget&, const PushTarget&) = default;
  };
  struct Stash {
    git::stash::StashKey key;
    friend bool operator==(const Stash&, const Stash&) = default;
  };
  struct StashRow {
    FileRowKey file;
    git::stash::StashKey key;
    friend bool operator==(const StashRow&, const StashRow&) = default;
  };
  struct StashToggle {
    git::stash::StashKey key;
    friend bool operator==(const StashToggle&, const StashToggle&) = default;
  };
  struct PaneDivider {
    friend bool operator==(const PaneDivider&, const PaneDivider&) = default;
  };
  struct Scrollbar {
    bool vertical = true;
    app::Pane owner = app::Pane::Changes;
    std::uint8_t part = 0;  // 0 track, 1 thumb
    friend bool operator==(const Scrollbar&, const Scrollbar&) = default;
  };
  struct Command {
    app::PaletteCommand id = app::PaletteCommand::OpenChanges;
    friend bool operator==(const Command&, const Command&) = default;
  };
  struct CommandBar {
    app::PaletteCommand id = app::PaletteCommand::OpenChanges;
    friend bool operator==(const CommandBar&, const CommandBar&) = default;
  };
  // A dialog's or the palette's area: absorbs clicks and wheels over what lies beneath.
  struct Modal {
    friend bool operator==(const Modal&, const Modal&) = default;
  };

  // In kind order: the index of an alternative is its kind.
  using Value = std::variant<PaneArea, Tab, Button, Change, Hunk, Commit, CommitRow, CommitToggle, ContextTabArea,
                             Branch, Tag, Remote, RemoteChoice, PushTarget, Stash, StashRow, StashToggle, PaneDivider,
                             Scrollbar, Command, CommandBar, Modal>;
  Value value;

  enum class Kind : std::uint8_t {
    Pane = 0,
    Tab = 1,
    Button = 2,
    Change = 3,
    Hunk = 4,
    Commit = 5,
    CommitRow = 6,
    CommitToggle = 7,
    ContextTab = 8,
    Branch = 9,
    Tag = 10,
    Remote = 11,
    RemoteChoice = 12,
    PushTarget = 13,
    Stash = 14,
    StashRow = 15,
    StashToggle = 16,
    PaneDivider = 17,
    Scrollbar = 18,
    Command = 19,
    CommandBar = 20,
    Modal = 21,
  };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const HitTarget&, const HitTarget&) = default;
};
inline constexpr std::size_t kHitKindCount = std::variant_size_v<HitTarget::Value>;
static_assert(kHitKindCount == static_cast<std::size_t>(HitTarget::Kind::Modal) + 1);

// The name diagnostics print for a kind: "pane", "tab", "button", ..., "command-bar", "modal".
std::string_view hit_kind_name(HitTarget::Kind kind);

struct HitEntry {
  HitTarget target;
  tui::Rect rect;
  std::optional<ScrollbarGeometry> scrollbar;  // scrollbar entries only
  bool clickable = true;                       // without it, a click here does nothing
  bool wheel_target = false;                   // only these take wheel events
  std::uint8_t layer = 0;                      // the highest layer under the pointer wins

  // Whether the cell (x, y) lies inside; the right and bottom edges saturate at 65535, so an
  // entry without width or height contains nothing.
  bool contains(std::uint16_t x, std::uint16_t y) const { return rect.contains(x, y); }

  friend bool operator==(const HitEntry&, const HitEntry&) = default;
};

using HitEntries = std::vector<HitEntry>;

// The outcome of a click or a hover.
struct ClickResolution {
  enum class Outcome : std::uint8_t {
    Stale,     // the map belongs to another layout than the event
    Nothing,   // no entry under the pointer
    Absorbed,  // the topmost entry is not clickable: nothing happens, nothing beneath is tried
    Hit,
  };
  Outcome outcome = Outcome::Nothing;
  std::optional<std::size_t> entry;  // the topmost entry under the pointer (Absorbed and Hit)
  friend bool operator==(const ClickResolution&, const ClickResolution&) = default;
};

// The pane a wheel event scrolls.
struct WheelResolution {
  enum class Outcome : std::uint8_t {
    Stale,
    Blocked,  // a modal area lies under the pointer: the wheel does nothing
    Pane,     // the pane named below
    Focused,  // nothing scrollable under the pointer: the focused pane scrolls
  };
  Outcome outcome = Outcome::Focused;
  std::optional<app::Pane> pane;
  friend bool operator==(const WheelResolution&, const WheelResolution&) = default;
};

struct HitMap {
  HitEntries entries;       // in drawing order
  std::uint64_t generation = 0;  // the layout generation of the snapshot drawn

  // Of the entries containing (x, y), the one of the highest layer, the later among equal
  // layers; none when nothing contains the point. No generation check.
  std::optional<std::size_t> topmost(std::uint16_t x, std::uint16_t y) const;

  // A click or a hover taken against the layout of `event_generation`.
  ClickResolution resolve_click(std::uint64_t event_generation, std::uint16_t x, std::uint16_t y) const;
  // A wheel event: nothing over a modal area (the palette's rows included: the list beneath never
  // scrolls under an overlay), else the topmost wheel target's pane, else the focused pane.
  WheelResolution resolve_wheel(std::uint64_t event_generation, std::uint16_t x, std::uint16_t y) const;

  friend bool operator==(const HitMap&, const HitMap&) = default;
};

}  // namespace ovix::ui
