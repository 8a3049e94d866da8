// The command palette and the preview divider on a loaded record: what an open palette lets
// through, running commands, right clicks, and the divider's limits with its log events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.hpp"
#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

Lines names(const Lines& effects) {
  Lines out;
  for (const auto& e : effects) out.push_back(e.substr(0, e.find('(')));
  return out;
}

void clean_with_tag(GitRepo& repo) {
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git tag v1");
}

TEST(UpdatePalette, MovingRunningAndClosing) {
  GitRepo repo;
  clean_with_tag(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  const std::size_t n = app.palette_entries(app::Pane::Changes, app.view.context_pane.tab).size();
  ASSERT_EQ(n, 18u);

  EXPECT_EQ(harness.apply({"TogglePalette", "Motion(bottom)", "Motion(down)"}), (Lines{"Redraw", "Redraw", "Redraw"}));
  EXPECT_EQ(app.view.palette_selected, 17u);
  EXPECT_EQ(harness.apply({"Motion(screen-middle)"}), Lines{"Redraw"});
  EXPECT_EQ(app.view.palette_selected, 9u);
  // Everything else waits while it is open; a resize and a tick still count.
  EXPECT_EQ(harness.apply({"Digit(3)", "Wheel(changes, vertical, 3)", "ScrollTo(changes, vertical, 2)", "Suspend",
                           "Tick"}),
            Lines{});
  EXPECT_EQ(app.view.count_prefix.present, false);
  EXPECT_EQ(names(harness.apply({"Resize(100, 30)"})), Lines{"Redraw"});
  EXPECT_TRUE(app.view.palette_open);
  // A selection past the end of a list that shrank runs nothing and keeps it open.
  app.view.palette_selected = 40;
  EXPECT_EQ(harness.apply({"Activate"}), Lines{});
  EXPECT_TRUE(app.view.palette_open);
  // Escape only closes it: a running fetch keeps running.
  app::SyncSlot::Running fetch;
  fetch.cancellation_unavailable = false;
  app.sync = {fetch};
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
  EXPECT_FALSE(app.view.palette_open);
  EXPECT_TRUE(std::holds_alternative<app::SyncSlot::Running>(app.sync.value));
  app.sync = {};

  // Running a command closes the palette and adds the redraw its action lacks.
  EXPECT_EQ(harness.apply({"RunCommand(36)"}), Lines{});  // closed: stale
  EXPECT_EQ(harness.apply({"TogglePalette", "RunCommand(36)"}), (Lines{"Redraw", "Quit", "Redraw"}));
  EXPECT_FALSE(app.view.palette_open);
  EXPECT_EQ(harness.apply({"TogglePalette", "RunCommand(35)"}), (Lines{"Redraw", "Suspend", "Redraw"}));
  // Command 23 (apply a stash) is not offered in the Changes pane.
  EXPECT_EQ(harness.apply({"TogglePalette", "RunCommand(23)"}), Lines{"Redraw"});
  EXPECT_TRUE(app.view.palette_open);
  // Enter runs the highlighted entry: the first is "Open Changes route".
  EXPECT_EQ(harness.apply({"Motion(top)", "Activate"}), (Lines{"Redraw", "Redraw"}));
  EXPECT_FALSE(app.view.palette_open);
}

TEST(UpdatePalette, PaneCommandsFromARightClick) {
  GitRepo repo;
  clean_with_tag(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  EXPECT_EQ(names(harness.apply({"OpenPaneCommands(tags, context)"})), (Lines{"Redraw", "PrepareDiff"}));
  EXPECT_EQ(app.view.focused_pane, app::Pane::Context);
  EXPECT_EQ(app.view.context_pane.tab, app::ContextTab::Tags);
  EXPECT_TRUE(app.view.palette_open);
  EXPECT_EQ(app.view.palette_pane, app::Pane::Context);
  // An open palette is re-targeted and starts at its top.
  harness.apply({"Motion(down)"});
  // The tag names HEAD, which History shows too: the same diff.
  EXPECT_EQ(names(harness.apply({"OpenPaneCommands(none, history)"})), Lines{"Redraw"});
  EXPECT_EQ(app.view.palette_pane, app::Pane::History);
  EXPECT_EQ(app.view.palette_selected, 0u);
  // A byte that names no tab keeps the current one, as "none" does.
  app.view.context_pane.tab = app::ContextTab::Remotes;
  app.apply(app::Action{app::Action::OpenPaneCommands{7, app::Pane::Context}});
  EXPECT_EQ(app.view.context_pane.tab, app::ContextTab::Remotes);
  EXPECT_EQ(app.view.palette_pane, app::Pane::Context);
}

TEST(UpdateDivider, LimitsStepsAndTheTerminal) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("echo more >> a.txt");
  AppHarness harness(repo, 120, 40);
  auto& app = harness.app();
  const auto master = [&] { return app.layout().pane(app::Pane::Changes)->width; };
  const std::uint16_t x = app.layout().body.x;
  const auto drag = [&](int column) { return "DragDivider(" + std::to_string(column) + ")"; };

  const std::uint16_t natural = master();
  platform::log::Recording log(platform::log::Level::Debug);
  EXPECT_EQ(harness.apply({drag(5)}), Lines{"Redraw"});
  EXPECT_EQ(master(), 12);
  EXPECT_EQ(harness.apply({drag(115)}), Lines{"Redraw"});
  EXPECT_EQ(master(), 108);
  const auto generation = app.view.layout_generation;
  EXPECT_EQ(harness.apply({drag(x + 108)}), Lines{});
  EXPECT_EQ(app.view.layout_generation, generation);
  const auto reduced = log.lines();
  ASSERT_EQ(reduced.size(), 3u);
  EXPECT_EQ(reduced.front(), "DEBUG ovix::app: preview divider resize reduced requested_column=5 workspace_x=" +
                                 std::to_string(x) + " current_master_width=" + std::to_string(natural) +
                                 " next_master_width=12 minimum=12 maximum=108");

  // Steps of two from 40; at the minimum the resize goes to the terminal.
  harness.apply({drag(x + 40), "StepDivider(right)", "StepDivider(right)"});
  EXPECT_EQ(master(), 44);
  harness.apply({drag(x + 13)});
  EXPECT_EQ(harness.apply({"StepDivider(left)"}), Lines{"Redraw"});
  EXPECT_EQ(master(), 12);
  EXPECT_EQ(harness.apply({"StepDivider(left)"}), Lines{});
  EXPECT_EQ(harness.apply({"ResizePane(left)"}), Lines{"PaneCommand(resize, left)"});
  EXPECT_EQ(harness.apply({"ResizePane(right)"}), Lines{"Redraw"});
  EXPECT_EQ(harness.apply({"ResizePane(up)", "ResizePane(down)", "StepDivider(up)"}),
            (Lines{"PaneCommand(resize, up)", "PaneCommand(resize, down)"}));

  // Ninety columns lay out one pane: no divider to drag.
  harness.apply({"Resize(90, 40)"});
  const auto before = log.lines().size();
  EXPECT_EQ(harness.apply({drag(30)}), Lines{});
  EXPECT_EQ(harness.apply({"ResizePane(right)"}), Lines{"PaneCommand(resize, right)"});
  const auto after = log.lines();
  ASSERT_GT(after.size(), before);
  EXPECT_EQ(after[before],
            "DEBUG ovix::app: preview divider resize ignored outside wide layout requested_column=30 mode=Single");
}

}  // namespace
}  // namespace ovix::test
