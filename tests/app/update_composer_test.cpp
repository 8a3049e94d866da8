// The App's side of the commit-message editor, on a loaded record with a modified file: field
// switching, cancelling with the Preview's request, editing that clears the error, and the
// checks of a submit.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using app::composer::Composer;
using app::composer::ComposerField;

struct ComposerHarness {
  GitRepo repo;
  std::unique_ptr<AppHarness> harness;

  ComposerHarness() {
    repo.commit_file("a.txt", "one\n", "init");
    repo.sh("echo two >> a.txt");
    harness = std::make_unique<AppHarness>(repo);
    harness->apply({"!perform"});
  }
  app::App& app() { return harness->app(); }
  Composer& composer() { return *app().view.composer; }
};

TEST(UpdateComposer, ClosedEditorDeclinesEverything) {
  ComposerHarness h;
  EXPECT_EQ(h.harness->apply({"Composer(switch-field)", "Composer(submit)", "Composer(cancel)",
                              "Composer(insert-char, 0, 'a')"}),
            std::vector<std::string>{});
}

TEST(UpdateComposer, SwitchEditAndError) {
  ComposerHarness h;
  h.app().view.composer = Composer{};
  h.composer().insert = false;
  h.composer().pending_g = true;
  h.composer().error = "old";
  EXPECT_EQ(h.harness->apply({"Composer(switch-field)"}), std::vector<std::string>{"Redraw"});
  EXPECT_EQ(h.composer().active, ComposerField::Body);
  EXPECT_FALSE(h.composer().pending_g);
  // Switching is not editing: the error stays until an edit is handled.
  EXPECT_EQ(h.composer().error, "old");
  // An unhandled edit (typing in NORMAL mode) changes nothing and keeps the error.
  EXPECT_EQ(h.harness->apply({"Composer(insert-char, 0, 'x')"}), std::vector<std::string>{});
  EXPECT_EQ(h.composer().error, "old");
  EXPECT_EQ(h.harness->apply({"Composer(enter-insert, cursor)", "Composer(insert-char, 0, 'x')"}),
            (std::vector<std::string>{"Redraw", "Redraw"}));
  EXPECT_FALSE(h.composer().error.has_value());
  EXPECT_EQ(h.composer().body.lines, std::vector<std::string>{"x"});
  EXPECT_EQ(h.harness->apply({"Composer(switch-field)"}), std::vector<std::string>{"Redraw"});
  EXPECT_EQ(h.composer().active, ComposerField::Title);
}

TEST(UpdateComposer, SubmitChecksTheTitleAndTheSlots) {
  ComposerHarness h;
  h.app().view.composer = Composer{};
  h.composer().title.lines = {"   \u3000"};
  h.composer().active = ComposerField::Body;
  h.composer().body.lines = {"body"};
  EXPECT_EQ(h.harness->apply({"Composer(submit)"}), std::vector<std::string>{"Redraw"});
  EXPECT_EQ(h.composer().error, "Commit title cannot be empty.");
  EXPECT_EQ(h.composer().active, ComposerField::Title);
  EXPECT_EQ(h.composer().body.lines, std::vector<std::string>{"body"});

  // A busy slot refuses before the title is looked at: nothing changes.
  h.composer().error.reset();
  h.composer().active = ComposerField::Body;
  h.app().mutation.value = app::MutationSlot::Queued{};
  const Composer before = h.composer();
  EXPECT_EQ(h.harness->apply({"Composer(submit)"}), std::vector<std::string>{});
  EXPECT_EQ(h.composer(), before);
  h.app().mutation.value = app::MutationSlot::Idle{};

  // A valid title passes the title check and reaches the builder, which finds nothing staged in
  // this editor's capture; the editor stays open with its text.
  h.composer().title.lines = {"Title"};
  EXPECT_EQ(h.harness->apply({"Composer(submit)"}), std::vector<std::string>{"Redraw"});
  ASSERT_TRUE(h.app().view.composer.has_value());
  EXPECT_EQ(h.composer().title.lines, std::vector<std::string>{"Title"});
  EXPECT_EQ(h.composer().error, "there are no staged changes to commit");
}

TEST(UpdateComposer, CancelClosesAndRequestsThePreviewAgain) {
  ComposerHarness h;
  h.app().view.composer = Composer{};
  h.composer().title.lines = {"draft"};
  const auto effects = h.harness->apply({"Composer(cancel)"});
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_EQ(effects[0], "CancelDiff");
  EXPECT_EQ(effects[1], "Redraw");
  // The modified file is selected, so its diff is prepared again.
  EXPECT_TRUE(effects[2].starts_with("PrepareDiff(")) << effects[2];
  EXPECT_FALSE(h.app().view.composer.has_value());
}

}  // namespace
}  // namespace ovix::test
