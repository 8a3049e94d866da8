// The real ovix in tmux, read from the raw bytes it writes: inside the sibling terminal each frame
// is followed by its shapes, the working directory and the progress indicator when they changed;
// outside it nothing but the cells.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

// With nothing after "shapes;" this is the message that clears the shapes. It includes its
// terminator, so it cannot match a message that carries shapes.
const std::string kEmptyShapes = "\x1b]777;ulmar;1;shapes;\x1b\\";
// Only the start of a message that draws something: it stops at "x=" so that it matches whatever
// coordinates follow.
const std::string kShapes = "\x1b]777;ulmar;1;shapes;roundrect,x=";
const std::string kProgressReset = "\x1b]9;4;0\x1b\\";

// Counts the places where `part` occurs in `text`. The search resumes one byte after each hit, so
// overlapping occurrences count too.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Options for a run inside the sibling terminal, which these environment variables announce. The
// last test sets none of them and expects no such sequences.
TmuxOptions in_ulmar(const std::filesystem::path& repository) {
  TmuxOptions options;
  options.arguments = {repository.string()};
  options.environment = {{"TERM_PROGRAM", "ulmar"}, {"ULMAR_GRID_SHAPES", "1"}, {"COLORTERM", "truecolor"}};
  options.config = "[appearance]\ntheme = \"everforest-dark-hard\"\n";
  return options;
}

// "a.txt" changed in a repository with one commit.
void change_a(test::GitRepo& repo) {
  repo.commit_file("a.txt", "one\n", "first");
  repo.sh("echo two >> a.txt");
}

TEST(MetadataInTmux, InsideTheSiblingTerminalFramesCarryShapesDirectoryAndProgress) {
  test::GitRepo repo;
  change_a(repo);
  // The expected sequences hold the resolved path, so a symbolic link on the way to the temporary
  // folder does not matter.
  const std::string root = std::filesystem::canonical(repo.path()).string();
  TmuxSession t(in_ulmar(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("a.txt")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_log("first frame rendered"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // idle frames, if any

  std::string raw = t.raw_output();
  EXPECT_EQ(count(raw, "\x1b]7;file://" + root + "\x1b\\"), 1U) << root;
  EXPECT_EQ(count(raw, "\x1b]9;9;" + root + "\x1b\\"), 1U);
  EXPECT_NE(raw.find(kShapes), std::string::npos);

  // After a resize the old shapes are cleared before the new ones are sent.
  std::size_t before = raw.size();
  t.resize(100, 30);
  ASSERT_TRUE(t.wait_until([&] {
    // Searching from `before` skips the shapes of the first frames, and searching on from
    // `cleared` proves the order of the two messages.
    std::string now = t.raw_output();
    auto cleared = now.find(kEmptyShapes, before);
    return cleared != std::string::npos && now.find(kShapes, cleared) != std::string::npos;
  })) << "no empty shape frame before the next one";

  t.send_keys({"y"});
  // OSC 52 is the clipboard request, with its payload in base64.
  EXPECT_TRUE(t.wait_until([&] { return t.raw_output().find("\x1b]52;c;YS50eHQ=\x1b\\") != std::string::npos; }))
      << t.screen();

  // After a suspension the working directory is told again.
  t.send_keys({"C-z"});
  // Counted over the whole output: one from the start, one from the return.
  EXPECT_TRUE(t.wait_until([&] { return count(t.raw_output(), "\x1b]7;file://" + root + "\x1b\\") == 2; }));
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");

  // Taken before `q`, so that the clearing sent on the resize cannot pass for the one sent on
  // leaving.
  before = t.raw_output().size();
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  raw = t.raw_output();
  const auto left = raw.find("\x1b[?1049l", before);
  // Needed before the comparisons below: if the switch from the alternate screen were missing,
  // `left` would be npos and any position found would be less.
  ASSERT_NE(left, std::string::npos);
  const auto cleared = raw.find(kEmptyShapes, before);
  const auto reset = raw.find(kProgressReset, before);
  // A sequence that was not found is npos, the largest value, so these checks also fail when one
  // is missing.
  EXPECT_LT(cleared, left);
  EXPECT_LT(reset, left);
}

TEST(MetadataInTmux, AnOverLongDirectoryUriIsLeftOutAndSaidOnce) {
  test::TempDir dir;
  std::filesystem::path root = dir.path();
  std::string name;
  // Each "ä" is two bytes in UTF-8, so a name has 200 bytes, within the usual limit of 255.
  // Percent-encoding turns each byte into three characters.
  for (int i = 0; i < 100; ++i) name += "\u00e4";
  for (int i = 0; i < 8; ++i) root /= name;  // 1,600 bytes of "ä", 4,800 once encoded
  std::filesystem::create_directories(root);
  test::sh(root, "git init -q && git -c user.name=t -c user.email=t@t commit -q --allow-empty -m first");
  const std::string canonical = std::filesystem::canonical(root).string();
  // The plain path must stay below the limit, so that only its encoded form exceeds it.
  ASSERT_LT(canonical.size(), 4096U);

  TmuxOptions options = in_ulmar(root);
  options.width = 200;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("TERMINAL METADATA OMITTED \u00b7 OSC 7 working-directory URI is "))
      << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen(" bytes; maximum is 4096")) << t.screen();
  // Leaves time for more frames, which would show a repeated warning or a late URI.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string raw = t.raw_output();
  EXPECT_EQ(count(raw, "\x1b]7;"), 0U);
  // This sequence carries the path unencoded, so it is still sent.
  EXPECT_EQ(count(raw, "\x1b]9;9;" + canonical + "\x1b\\"), 1U);
  EXPECT_EQ(count(t.file("ovix.log"), "WARN ovix::shell: optional terminal metadata omitted error="), 1U);
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(MetadataInTmux, OutsideTheSiblingTerminalOnlyCellsAreWritten) {
  test::GitRepo repo;
  change_a(repo);
  TmuxOptions options;
  options.arguments = {repo.path().string()};
  options.config = "[appearance]\ntheme = \"everforest-dark-hard\"\n";
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("a.txt")) << t.screen() << t.file("err");
  t.send_keys({"y"});
  t.send_keys({"2"});
  // Keys are read in order, so once `2` has changed the screen, `y` has been handled too.
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("\u256d Changes \u00b7 ") == std::string::npos; }))
      << "the run did not go on after y";
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  // Every OSC sequence opens with these two bytes, so one search rules out shapes, directory,
  // progress and clipboard, including whatever is written on exit.
  EXPECT_EQ(t.raw_output().find("\x1b]"), std::string::npos);
}

}  // namespace
}  // namespace ovix::shell
