/*
 * Effect lists run through perform_effects against a ShellTerminal whose mode backend and screen
 * both report to one Recorder, so a test can compare the exact order of mode switches and screen
 * writes. The fixture builds that terminal in SetUp and empties the log afterwards, which leaves
 * each expectation with the steps of the tested call. Failures are injected by step name, and the
 * tests then look at the returned error, the log and needs_redraw. The same terminal serves
 * present_frame, and the last test reads the Workers slots to see which background reads
 * perform_effects started and which it held back for start_held_lists.
 */
#include "shell/execute_effects.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/present_frame.hpp"
#include "theme/theme.hpp"
#include "tui/memory_backend.hpp"

namespace ovix::shell {
namespace {

using Log = std::vector<std::string>;
using Result = std::expected<void, platform::IoError>;
using app::Effect;

// One log for the mode switches and the toolkit's writes, so that their order shows; a step named
// in `failures` fails every time.
struct Recorder {
  Log log;
  // The presence of a name makes its step fail; the bool stored with it is not read.
  std::map<std::string, bool> failures;

  // Logs the name before looking for a failure, so a failed attempt is in the log too.
  Result step(std::string name) {
    log.push_back(name);
    if (!failures.contains(name)) return {};
    return std::unexpected(platform::IoError::other(name + " failed"));
  }
};

class RecordingModes final : public terminal::TerminalBackend {
 public:
  explicit RecordingModes(std::shared_ptr<Recorder> recorder) : recorder_(std::move(recorder)) {}
  Result set_raw_mode(bool on) override { return recorder_->step(on ? "raw on" : "raw off"); }
  Result set_alternate_screen(bool on) override { return recorder_->step(on ? "alt on" : "alt off"); }
  Result set_cursor_hidden(bool hidden) override { return recorder_->step(hidden ? "cursor hide" : "cursor show"); }
  Result set_mouse_capture(bool on) override { return recorder_->step(on ? "mouse on" : "mouse off"); }
  Result write_sequence(std::string_view) override { return recorder_->step("sequence"); }

 private:
  // Shared with the fixture, which still needs the log after this backend has been moved into the
  // terminal modes.
  std::shared_ptr<Recorder> recorder_;
};

// The toolkit's screen: records a clear (the erase sequence) or a frame.
class RecordingScreen final : public tui::Backend {
 public:
  explicit RecordingScreen(std::shared_ptr<Recorder> recorder) : recorder_(std::move(recorder)) {}
  std::expected<tui::Size, platform::IoError> size() override { return size_; }
  void set_size(tui::Size size) { size_ = size; }
  Result write(std::string_view bytes) override {
    // The length limit tells a bare clear, a few bytes long, from a frame that happens to contain
    // the erase sequence: at 32 bytes or more the write counts as a frame.
    std::string name = bytes.find("\x1b[2J") != std::string_view::npos && bytes.size() < 32 ? "clear" : "frame";
    auto done = recorder_->step(name);
    if (done && name == "frame") frames += std::string(bytes);
    return done;
  }
  // The bytes of successful frame writes, appended one after another; a failed write adds nothing.
  std::string frames;

 private:
  std::shared_ptr<Recorder> recorder_;
  tui::Size size_{120, 40};
};

struct ShellFixture : testing::Test {
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  // Not owned: it points into the backend held by `shell`, so it is good only until the next SetUp
  // replaces both.
  RecordingScreen* screen = nullptr;
  std::optional<ShellTerminal> shell;
  Workers workers;
  bool needs_redraw = false;

  // Tests also call this themselves to get a fresh terminal. The recorder's failures, the workers
  // and needs_redraw survive such a call, so a test has to set failures after it and remove them
  // before the next one, or opening the modes could fail.
  void SetUp() override {
    auto modes = terminal::TerminalModes::open({}, /*mouse_capture=*/true, false,
                                               std::make_shared<RecordingModes>(recorder));
    ASSERT_TRUE(modes.has_value());
    auto backend = std::make_unique<RecordingScreen>(recorder);
    screen = backend.get();
    shell.emplace(tui::Terminal(std::move(backend)), std::move(*modes), theme::Theme{}, terminal::TerminalCapabilities{});
    recorder->log.clear();
  }

  // Leaves needs_redraw as it was before the call, so a test expecting false after an earlier
  // redraw resets it first.
  std::expected<Flow, platform::IoError> perform(app::Effects effects) {
    return perform_effects(effects, *shell, workers, needs_redraw);
  }
};

using ExecuteEffects = ShellFixture;

TEST_F(ExecuteEffects, QuitStopsTheListAfterWhatCameBefore) {
  auto flow = perform({Effect{Effect::Redraw{}}, Effect{Effect::Quit{}}, Effect{Effect::Suspend{}}});
  ASSERT_TRUE(flow.has_value());
  EXPECT_EQ(*flow, Flow::Quit);
  // Set by the redraw ahead of the quit, which shows that the effects before it did run.
  EXPECT_TRUE(needs_redraw);
  EXPECT_EQ(recorder->log, Log{}) << "the suspend after the quit ran";
}

TEST_F(ExecuteEffects, SuspendReleasesAcquiresAndClearsInOrder) {
  auto flow = perform({Effect{Effect::Suspend{}}});
  ASSERT_TRUE(flow.has_value()) << flow.error().display_with_step();
  EXPECT_EQ(*flow, Flow::Continue);
  EXPECT_TRUE(needs_redraw);
  // The acquire undoes the release in mirror order, from raw mode outwards to the mouse, and the
  // clear comes once the screen is held again.
  EXPECT_EQ(recorder->log, (Log{"mouse off", "cursor show", "alt off", "raw off", "raw on", "alt on", "cursor hide",
                                "mouse on", "clear"}));
  EXPECT_TRUE(shell->modes.acquired);
}

TEST_F(ExecuteEffects, SuspendErrorsComeInTheirOrder) {
  struct Case {
    std::vector<std::string> failing;
    std::string error;  // the message of the error that ends the run
    // Whether a clear was attempted, not whether it worked: in the third case it fails and is
    // still in the log.
    bool cleared;
  } cases[] = {
      {{"raw off"}, "raw off failed", false},               // a failed release ends it at once
      {{"alt on"}, "alt on failed", true},                  // a failed acquire is reported after the clear
      {{"alt on", "clear"}, "clear failed", true},          // and a failed clear wins over it
  };
  for (const auto& c : cases) {
    SetUp();
    for (const auto& name : c.failing) recorder->failures[name] = true;
    needs_redraw = false;
    // The trailing redraw is a probe: had the list gone on after the failed suspend, needs_redraw
    // would be true.
    auto flow = perform({Effect{Effect::Suspend{}}, Effect{Effect::Redraw{}}});
    ASSERT_FALSE(flow.has_value()) << c.error;
    EXPECT_EQ(flow.error().message, c.error);
    EXPECT_FALSE(needs_redraw) << c.error << ": the effects after a failure are dropped";
    bool cleared = std::find(recorder->log.begin(), recorder->log.end(), "clear") != recorder->log.end();
    EXPECT_EQ(cleared, c.cleared) << c.error;
    // Must be empty before the next round's SetUp, which opens the modes through the same
    // recorder.
    recorder->failures.clear();
  }
}

TEST_F(ExecuteEffects, ApplyTerminalSettingsReplacesTheThemeAndSwitchesMouseCapture) {
  config::Settings settings = config::default_settings(theme::ColorDepth::NoColor);
  settings.mouse_capture = false;
  // Without a difference beforehand, the equality checked after the call would prove nothing.
  ASSERT_NE(settings.theme, shell->theme);
  auto flow = perform({Effect{Effect::ApplyTerminalSettings{settings}}});
  ASSERT_TRUE(flow.has_value());
  EXPECT_EQ(shell->theme, settings.theme);
  // Replacing the theme writes nothing by itself; the mouse switch is the one step logged.
  EXPECT_EQ(recorder->log, Log{"mouse off"});
  EXPECT_FALSE(shell->modes.mouse_captured);
  EXPECT_TRUE(needs_redraw);

  // Capture is off since the first call, so turning it on needs a real switch, and that switch
  // fails.
  recorder->failures["mouse on"] = true;
  settings.mouse_capture = true;
  needs_redraw = false;
  flow = perform({Effect{Effect::ApplyTerminalSettings{settings}}});
  ASSERT_FALSE(flow.has_value());
  EXPECT_FALSE(needs_redraw);
}

TEST_F(ExecuteEffects, TheStartUpResizeAsksForNothingTheShellWouldPerform) {
  app::App app("/wt", {});
  auto effects = app.apply(app::Action{app::Action::Resize{120, 40}});
  EXPECT_EQ(app.view.terminal_width, 120);
  auto flow = perform(effects);
  ASSERT_TRUE(flow.has_value());
  EXPECT_EQ(*flow, Flow::Continue);
  // With the flow still Continue, an empty log rules out a quit, a mode switch and a write to the
  // screen.
  EXPECT_EQ(recorder->log, Log{});
}

TEST_F(ExecuteEffects, PresentFrameDrawsTheSnapshotAndKeepsItsHitMap) {
  app::App app("/wt", {});
  (void)app.apply(app::Action{app::Action::Resize{120, 40}});
  auto presented = present_frame(*shell, app.snapshot());
  ASSERT_TRUE(presented.has_value()) << presented.error().display_with_step();
  // The hit map carries the generation of the layout it was drawn from, which ties its entries to
  // that layout.
  EXPECT_EQ(presented->hits.generation, app.view.layout_generation);
  EXPECT_FALSE(presented->hits.entries.empty());
  EXPECT_TRUE(presented->status_texts.empty());
  EXPECT_NE(screen->frames.find("Quit"), std::string::npos);
  // The whole frame reaches the backend as a single write.
  EXPECT_EQ(recorder->log, Log{"frame"});

  SetUp();  // a fresh terminal: the next frame is written whole
  recorder->failures["frame"] = true;
  auto failed = present_frame(*shell, app.snapshot());
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "frame failed");
}

// Whatever size the terminal reports, and even a record laid out for it, the frame stays within
// the bound and is drawn.
TEST_F(ExecuteEffects, PresentFrameDrawsAtMostTheBoundedAreaAtAnySize) {
  struct Case {
    tui::Size reported;
    tui::Size drawn;
  } cases[] = {
      {{0, 0}, {0, 0}},
      {{1, 1}, {1, 1}},
      {{1000, 1000}, {1000, 1000}},
      {{1001, 30}, {1000, 30}},
      {{65535, 65535}, {1000, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.reported.width) + "x" + std::to_string(c.reported.height));
    SetUp();
    // Has to follow SetUp, which puts a new screen with the default 120 by 40 in place.
    screen->set_size(c.reported);
    app::App app("/wt", {});
    (void)app.apply(app::Action{app::Action::Resize{c.reported.width, c.reported.height}});
    auto presented = present_frame(*shell, app.snapshot());
    ASSERT_TRUE(presented.has_value()) << presented.error().display_with_step();
    const tui::Rect area = shell->terminal.last_frame().area();
    // Each side is capped at 1000 separately: 1001x30 is drawn as 1000x30, and the height stays.
    // An empty 0x0 area is presented without an error.
    EXPECT_EQ((tui::Size{area.width, area.height}), c.drawn);
    auto size = shell->terminal.size();
    ASSERT_TRUE(size.has_value());
    // The toolkit's terminal reports the capped size as well, although the backend still answers
    // with the uncapped one.
    EXPECT_EQ(*size, c.drawn);
  }
}

// The list reads asked for after a preview wait for it (the preview is on screen, their routes are
// not); a later request, a key or the end of their wait starts them, and nothing else is held.
TEST_F(ExecuteEffects, ListReadsAfterAPreviewWaitForIt) {
  // One generation for the preview and the reads, so they belong to the same discovery.
  const model::DiscoveryGeneration generation{4};
  app::PreviewRequest preview;
  preview.worktree_root = "/nowhere";
  preview.request.target = git::diff::DiffTarget{git::diff::DiffTarget::Worktree{}};
  preview.generation = generation;
  const Effect page{Effect::LoadHistoryPage{"/nowhere", "/nowhere", generation, 1, 0}};
  const Effect refs{Effect::LoadRefs{"/nowhere", "/nowhere", generation, 1}};
  const Effect prepare{Effect::PrepareDiff{"/nowhere", preview, 1}};

  // Before the preview nothing waits.
  ASSERT_TRUE(perform({page, prepare}).has_value());
  // Order within the list decides: the page comes ahead of the preview here, so it starts at once.
  EXPECT_TRUE(workers.history_page.running());
  EXPECT_TRUE(workers.held_lists.effects.empty());

  Workers fresh;
  // Like perform, but on workers of the caller's choice, since each scenario needs slots in which
  // nothing runs yet.
  auto run = [&](Workers& w, app::Effects effects) { return perform_effects(effects, *shell, w, needs_redraw); };
  ASSERT_TRUE(run(fresh, {prepare, page, refs}).has_value());
  EXPECT_TRUE(fresh.diff.slot().running());
  EXPECT_FALSE(fresh.history_page.running());
  EXPECT_FALSE(fresh.refs_and_stashes.running().has_value());
  // Both list reads were kept as effects, while the preview ahead of them went straight to its
  // slot.
  ASSERT_EQ(fresh.held_lists.effects.size(), 2u);
  // The preview is still being prepared and their time is not up: they wait.
  ASSERT_TRUE(start_held_lists(fresh, std::chrono::steady_clock::now()).has_value());
  EXPECT_EQ(fresh.held_lists.effects.size(), 2u);
  // Their time is up.
  ASSERT_TRUE(start_held_lists(fresh, fresh.held_lists.until).has_value());
  // The time passed in was exactly `until`, so the deadline itself already counts as reached, and
  // the test need not sleep.
  EXPECT_TRUE(fresh.held_lists.effects.empty());
  EXPECT_TRUE(fresh.history_page.running());
  EXPECT_TRUE(fresh.refs_and_stashes.running().has_value());

  // A key starts them at once.
  Workers keyed;
  ASSERT_TRUE(run(keyed, {prepare, refs}).has_value());
  // No time at all means not to wait: the held reads start whatever their deadline, even with the
  // preview still in preparation.
  ASSERT_TRUE(start_held_lists(keyed, std::nullopt).has_value());
  EXPECT_TRUE(keyed.refs_and_stashes.running().has_value());

  // A later load goes after them: they start first.
  Workers later;
  ASSERT_TRUE(run(later, {prepare, refs}).has_value());
  ASSERT_TRUE(run(later, {Effect{Effect::LoadCommitDetails{"/nowhere", "/nowhere", "abc", generation, 1}}}).has_value());
  // The commit details request emptied the held list before taking its own slot, so the reads
  // asked for earlier are not overtaken.
  EXPECT_TRUE(later.held_lists.effects.empty());
  EXPECT_TRUE(later.refs_and_stashes.running().has_value());
  EXPECT_TRUE(later.commit_details.running());
  // A redraw asks the workers for nothing: what waits goes on waiting.
  ASSERT_TRUE(run(later, {prepare, page}).has_value());
  ASSERT_TRUE(run(later, {Effect{Effect::Redraw{}}}).has_value());
  // Just the page is held: the refs read left the list when the commit details were requested.
  EXPECT_EQ(later.held_lists.effects.size(), 1u);
}

}  // namespace
}  // namespace ovix::shell
