// What a frame sends after its cells: shapes, working directory and progress, each only when it
// changed and only while the terminal is ours.

#include "shell/frame_metadata.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "support/recording_terminal.hpp"
#include "terminal/progress.hpp"
#include "terminal/ulmar/sequences.hpp"

namespace ovix::shell {
namespace {

using Log = std::vector<std::string>;
using git::remote::SyncProgress;

const terminal::TerminalCapabilities kUlmar{.grid_shapes = true,
                                            .pane_navigation = false,
                                            .pane_resize = false,
                                            .working_directory = true,
                                            .clipboard = true,
                                            .progress = true};

app::AppSnapshot at(const std::filesystem::path& root) {
  app::AppSnapshot snapshot;
  snapshot.context.value = app::RepositoryContextState::Bare{root, {}, {}};
  return snapshot;
}

SyncProgress reported(std::optional<std::uint8_t> percent) {
  return SyncProgress{SyncProgress::Reported{git::remote::GitProgress{
      .current = std::nullopt, .total = std::nullopt, .phase = "Receiving objects", .percent = percent}}};
}

app::SyncSlot running(SyncProgress progress) {
  return app::SyncSlot{app::SyncSlot::Running{std::move(progress), {}, false}};
}

TEST(FrameProgress, FollowsTheSynchronisationThenTheChange) {
  using Sync = app::SyncSlot;
  using Mutation = app::MutationSlot;
  struct Case {
    Sync sync;
    Mutation mutation;
    FrameProgress expected;
  } cases[] = {
      {Sync{Sync::Queued{}}, Mutation{Mutation::Failed{}}, {3, 0}},
      {running(reported(45)), Mutation{Mutation::Failed{}}, {1, 45}},
      {running(reported(150)), Mutation{}, {1, 150}},  // kept as reported
      {running(SyncProgress{SyncProgress::Starting{}}), Mutation{}, {3, 0}},
      {running(reported(std::nullopt)), Mutation{}, {3, 0}},
      {Sync{Sync::Failed{}}, Mutation{Mutation::Running{}}, {2, 0}},
      {Sync{}, Mutation{}, {0, 0}},
      {Sync{Sync::Succeeded{}}, Mutation{Mutation::Succeeded{}}, {0, 0}},
      {Sync{}, Mutation{Mutation::Queued{}}, {3, 0}},
      {Sync{Sync::Succeeded{}}, Mutation{Mutation::Running{}}, {3, 0}},
      {Sync{}, Mutation{Mutation::Failed{}}, {2, 0}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    app::AppSnapshot snapshot;
    snapshot.sync_slot = cases[i].sync;
    snapshot.mutation_slot = cases[i].mutation;
    EXPECT_EQ(frame_progress(snapshot), cases[i].expected) << "row " << i;
  }
}

struct FrameMetadata : testing::Test {
  std::shared_ptr<test::TerminalSteps> steps = std::make_shared<test::TerminalSteps>();
  std::optional<ShellTerminal> shell;

  void SetUp() override {
    auto modes = terminal::TerminalModes::open({}, false, false, std::make_shared<test::RecordingModes>(steps));
    ASSERT_TRUE(modes.has_value());
    shell.emplace(tui::Terminal(std::make_unique<test::RecordingScreen>(steps)), std::move(*modes), theme::Theme{},
                  kUlmar);
    steps->log.clear();
  }

  // The sequences one frame wrote, and its status texts.
  std::pair<Log, std::vector<std::string>> frame(const app::AppSnapshot& snapshot,
                                                 terminal::TerminalSize size = {80, 24}) {
    steps->log.clear();
    auto status = send_frame_metadata(*shell, snapshot, ui::HitMap{}, size);
    EXPECT_TRUE(status.has_value()) << status.error().display_with_step();
    return {steps->log, status.value_or(std::vector<std::string>{})};
  }
  Log sequences(const app::AppSnapshot& snapshot, terminal::TerminalSize size = {80, 24}) {
    return frame(snapshot, size).first;
  }
};

std::string seq(const std::string& payload) { return "sequence \x1b]" + payload + "\x1b\\"; }

TEST_F(FrameMetadata, EachPieceIsSentOnceWhileItStaysTheSame) {
  const auto root = at("/w/My Repo/\u00e4");
  EXPECT_EQ(sequences(root), (Log{"sequence " + terminal::ulmar::empty_shape_frame(),
                                  seq("7;file:///w/My%20Repo/%C3%A4"), seq("9;9;/w/My Repo/\u00e4")}));
  EXPECT_TRUE(shell->modes.decorations_pending);
  EXPECT_EQ(sequences(root), Log{});

  // A size change clears the shapes; leaving the repository forgets the root, coming back sends it.
  EXPECT_EQ(sequences(root, {100, 30}), Log{"sequence " + terminal::ulmar::empty_shape_frame()});
  // Named, not a temporary: g++ 12 at -O3 takes the temporary's strings for uninitialized.
  const app::AppSnapshot elsewhere;
  EXPECT_EQ(sequences(elsewhere, {100, 30}), Log{});
  EXPECT_EQ(sequences(root, {100, 30}), (Log{seq("7;file:///w/My%20Repo/%C3%A4"), seq("9;9;/w/My Repo/\u00e4")}));

  // A tab in the root: the URI only. A relative root: neither.
  EXPECT_EQ(frame(at("/w/a\tb"), {100, 30}), (std::pair<Log, std::vector<std::string>>{
                                                 Log{seq("7;file:///w/a%09b")},
                                                 {"TERMINAL METADATA OMITTED \u00b7 OSC 9;9 working directory /w/a\tb "
                                                  "is not an encodable absolute control-free path"}}));
  EXPECT_EQ(frame(at("w/a\\b"), {100, 30}).first, Log{});
  EXPECT_EQ(sequences(at("/w/a\\b"), {100, 30}), (Log{seq("7;file:///w/a%5Cb"), seq("9;9;/w/a\\b")}));
}

TEST_F(FrameMetadata, ProgressIsSentWhenItsStateOrPercentChanges) {
  app::AppSnapshot snapshot;  // no repository: no working directory
  shell->capabilities.grid_shapes = false;
  EXPECT_EQ(sequences(snapshot), Log{});  // idle is the start state
  snapshot.sync_slot = app::SyncSlot{app::SyncSlot::Queued{}};
  EXPECT_EQ(sequences(snapshot), Log{seq("9;4;3")});
  EXPECT_EQ(sequences(snapshot), Log{});
  snapshot.sync_slot = running(reported(150));
  EXPECT_EQ(sequences(snapshot), Log{seq("9;4;1;100")});
  EXPECT_EQ(shell->progress_percent, 150);
  snapshot.sync_slot = running(reported(100));
  EXPECT_EQ(sequences(snapshot), Log{seq("9;4;1;100")});  // 150 was stored, so 100 is new
  snapshot.sync_slot = app::SyncSlot{app::SyncSlot::Failed{}};
  EXPECT_EQ(sequences(snapshot), Log{seq("9;4;2")});
  snapshot.sync_slot = app::SyncSlot{};
  EXPECT_EQ(sequences(snapshot), Log{seq("9;4;0")});
}

TEST_F(FrameMetadata, AnOverLongUriIsLeftOutWithOneWarningOnTheFrameTheRootChanged) {
  platform::log::Recording recording;
  std::string root;
  while (root.size() < 4000) root += "/\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4";
  const auto snapshot = at(root);
  auto [written, status] = frame(snapshot);
  ASSERT_EQ(written.size(), 2U);
  EXPECT_EQ(written[1], seq("9;9;" + root));
  ASSERT_EQ(status.size(), 1U);
  EXPECT_TRUE(status[0].starts_with("TERMINAL METADATA OMITTED \u00b7 OSC 7 working-directory URI is ")) << status[0];
  EXPECT_TRUE(status[0].ends_with(" bytes; maximum is 4096")) << status[0];
  EXPECT_EQ(frame(snapshot), (std::pair<Log, std::vector<std::string>>{}));
  std::size_t warnings = 0;
  for (const auto& line : recording.lines())
    warnings += line.find("WARN ovix::shell: optional terminal metadata omitted error=") != std::string::npos;
  EXPECT_EQ(warnings, 1U);
}

TEST_F(FrameMetadata, NothingIsWrittenWhileReleasedOrOutsideTheSiblingTerminal) {
  ASSERT_TRUE(shell->modes.release().has_value());
  steps->log.clear();
  auto snapshot = at("/w");
  snapshot.sync_slot = app::SyncSlot{app::SyncSlot::Queued{}};
  EXPECT_EQ(sequences(snapshot), Log{});
  EXPECT_EQ(shell->last_working_directory, std::filesystem::path("/w"));

  SetUp();
  shell->capabilities = {};
  EXPECT_EQ(frame(snapshot), (std::pair<Log, std::vector<std::string>>{}));
  EXPECT_EQ(shell->progress_state, 3);  // stored all the same
}

TEST_F(FrameMetadata, AWriteErrorEndsTheFrame) {
  steps->failing[seq("7;file:///w")] = true;
  auto status = send_frame_metadata(*shell, at("/w"), ui::HitMap{}, {80, 24});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message, seq("7;file:///w") + " failed");
  EXPECT_EQ(shell->last_working_directory, std::nullopt);
}

}  // namespace
}  // namespace ovix::shell
