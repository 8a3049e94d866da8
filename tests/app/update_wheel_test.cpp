// The wheel and the scrollbar track stop where the drawing stops: the stored offset never runs
// past the last screen a pane can show, so the first turn back moves the view.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_script/action_words.hpp"
#include "support/app_harness.hpp"
#include "support/frame_capture.hpp"

namespace ovix::test {
namespace {

using app::Pane;
using app::ScrollAxis;

// The end of the pane's scrollbar on `axis` in the frame the snapshot draws.
std::optional<std::uint16_t> drawn_end(const app::App& app, Pane pane, ScrollAxis axis) {
  const FrameCapture frame = capture_frame(app.snapshot(), theme::Theme{}, {120, 30});
  for (const auto& entry : frame.hits.entries) {
    const auto* bar = std::get_if<ui::HitTarget::Scrollbar>(&entry.target.value);
    if (bar != nullptr && bar->owner == pane && bar->vertical == (axis == ScrollAxis::Vertical) && entry.scrollbar) {
      return entry.scrollbar->content;
    }
  }
  return std::nullopt;
}

// Prepares the newest pending diff, so that the Preview draws its rows.
void prepare_diff(AppHarness& harness) {
  const auto pending = harness.pending();
  for (std::size_t i = pending.size(); i-- > 0;) {
    if (pending[i].starts_with("PrepareDiff")) {
      harness.apply({"!perform #" + std::to_string(i + 1)});
      return;
    }
  }
  ADD_FAILURE() << "no pending diff preparation";
}

std::uint16_t stored(const app::App& app, Pane pane, ScrollAxis axis) {
  const auto& offsets = app.view.scroll_offsets[pane];
  return axis == ScrollAxis::Vertical ? offsets.vertical : offsets.horizontal;
}

TEST(UpdateWheel, TheWheelStopsAtTheLastScreenOfEveryScrollbar) {
  GitRepo repo;
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += "line " + std::to_string(i) + "\n";
  repo.commit_file("a.txt", lines, "init");
  // A long first line gives the Preview a horizontal scrollbar; every line changed, a tall diff.
  repo.sh("sed -i 's/^line/changed/; 1s/$/" + std::string(300, 'x') + "/' a.txt");
  repo.sh("for i in $(seq 10 69); do echo u > u$i.txt; git branch -q b$i; done");
  repo.sh("for i in $(seq 1 60); do git commit -q --allow-empty -m c$i; done");

  struct Case {
    const char* what;
    std::vector<std::string> focus;
    bool diff = false;
    Pane pane;
    ScrollAxis axis;
  };
  const std::vector<Case> cases{
      {"Changes rows", {}, false, Pane::Changes, ScrollAxis::Vertical},
      {"Preview rows", {}, true, Pane::Preview, ScrollAxis::Vertical},
      {"Preview columns", {}, true, Pane::Preview, ScrollAxis::Horizontal},
      {"History rows", {"FocusPane(history)"}, false, Pane::History, ScrollAxis::Vertical},
      {"Branches", {"Context(0)"}, false, Pane::Context, ScrollAxis::Vertical},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness harness(repo, 120, 30);
    app::App& app = harness.app();
    harness.apply(c.focus);
    if (c.diff) prepare_diff(harness);
    const auto end = drawn_end(app, c.pane, c.axis);
    ASSERT_TRUE(end.has_value());
    ASSERT_GT(*end, 10);
    const std::string pane(app::words::kPane[static_cast<std::size_t>(c.pane)]);
    const std::string axis = c.axis == ScrollAxis::Vertical ? "vertical" : "horizontal";
    const auto wheel = [&](int delta) {
      harness.apply({"Wheel(" + pane + ", " + axis + ", " + std::to_string(delta) + ")"});
      return stored(app, c.pane, c.axis);
    };
    for (int i = 0; i < 200; ++i) wheel(3);
    EXPECT_EQ(stored(app, c.pane, c.axis), *end);
    EXPECT_EQ(wheel(32767), *end);
    EXPECT_EQ(drawn_end(app, c.pane, c.axis), end);  // scrolling does not move the end
    EXPECT_EQ(wheel(-3), *end - 3);
    EXPECT_EQ(wheel(-32768), 0);
    // An offset already past the end (set by other means) moves from the end on the next turn.
    (c.axis == ScrollAxis::Vertical ? app.view.scroll_offsets[c.pane].vertical
                                    : app.view.scroll_offsets[c.pane].horizontal) = 65000;
    EXPECT_EQ(wheel(-3), *end - 3);
  }
}

}  // namespace
}  // namespace ovix::test
