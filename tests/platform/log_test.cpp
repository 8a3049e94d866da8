// The diagnostic log: line format and escaping, sinks, silence without one.
#include <gtest/gtest.h>

#include "platform/log.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"
#include "terminal/pty.hpp"

namespace ovix::platform::log {
namespace {

TEST(LogLine, EscapesAndQuotesValues) {
  struct Case {
    std::string value;
    std::string written;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"two words", "\"two words\""},
      {"", "\"\""},
      {"a\nb", "a\\nb"},
      {"tab\there\r", "tab\\there\\r"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"back\\slash", "back\\\\slash"},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},    // valid UTF-8 stays as it is
      {"bad\xff\xc3", "bad\\xff\\xc3"},               // ill-formed bytes, one escape each
      {"next\xc2\x85line", "next\\u0085line"},        // C1 next-line control
      {"para\xe2\x80\xa8sep", "para\\u2028sep"},     // Unicode line separator
      {"k=v", "k=v"},
  };
  for (const Case& c : cases) {
    // The whole line is compared, so the fixed "WARN t: m v=" part is checked with each value.
    EXPECT_EQ(format_line(Level::Warn, "t", "m", {{"v", c.value}}), "WARN t: m v=" + c.written) << c.value;
  }
}

TEST(LogLine, LevelTargetMessageAndFieldsInOrder) {
  const std::filesystem::path path("dir/a b.txt");
  // One field of each kind: a path is quoted for its space, numbers keep their sign, and booleans
  // are written as words.
  EXPECT_EQ(format_line(Level::Debug, "ovix::git::stash", "stashes loaded",
                        {{"repository", path}, {"entries", std::size_t{2}}, {"delta", -3}, {"hit", true}, {"cold", false}}),
            "DEBUG ovix::git::stash: stashes loaded repository=\"dir/a b.txt\" entries=2 delta=-3 hit=true cold=false");
  EXPECT_EQ(format_line(Level::Error, "x", "no fields", {}), "ERROR x: no fields");
  // Target and message are escaped as well, though never quoted.
  EXPECT_EQ(format_line(Level::Trace, "a\nb", "one\ntwo", {}), "TRACE a\\nb: one\\ntwo");
  EXPECT_EQ(level_name(Level::Info), "INFO");
}

TEST(LogRecording, ForgedLineStaysOneEscapedLine) {
  Recording recording;
  // The value carries a line break, a fake entry and a terminal title sequence. Its spaces bring
  // quotes, and the control bytes turn into visible escapes, so nothing in it can start a new
  // line.
  write(Level::Info, "ovix::test", "opened", {{"path", "x\n2024-01-01 ERROR forged \x1b]0;title\x07"}});
  const auto lines = recording.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "INFO ovix::test: opened path=\"x\\n2024-01-01 ERROR forged \\x1b]0;title\\x07\"");
}

TEST(LogRecording, ThresholdAndSilenceAfterwards) {
  {
    // The threshold is inclusive: Info passes, Debug below it is dropped.
    Recording recording(Level::Info);
    EXPECT_FALSE(enabled(Level::Debug, "t"));
    EXPECT_TRUE(enabled(Level::Info, "t"));
    write(Level::Debug, "t", "dropped");
    write(Level::Error, "t", "kept");
    EXPECT_EQ(recording.lines(), std::vector<std::string>{"ERROR t: kept"});
  }
  // The recording's scope has ended, which leaves no sink, so even Error is disabled.
  EXPECT_FALSE(enabled(Level::Error, "t"));

  // A recording dropped after a newer one was installed leaves the newer one in place.
  auto older = std::make_unique<Recording>();
  Recording newer;
  // Destroying the older recording must not clear the sink, since the newer one has taken its
  // place.
  older.reset();
  write(Level::Info, "t", "still recorded");
  EXPECT_EQ(newer.lines(), std::vector<std::string>{"INFO t: still recorded"});
}

TEST(LogSilent, WritesNothingWithoutASink) {
  // Needs a state without a sink, so a test that leaves one installed would break this one.
  EXPECT_FALSE(enabled(Level::Error, "t"));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  write(Level::Error, "t", "nowhere", {{"k", "v"}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Reads the file afresh and returns its lines without their line ends.
std::vector<std::string> file_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LogFile, AppendsTimeStampedLines) {
  test::TempDir dir;
  // A line already in the file shows that opening appends instead of truncating.
  dir.write("ovix.log", "earlier\n");
  ASSERT_TRUE(open_file(dir / "ovix.log"));
  write(Level::Debug, "ovix::a", "first", {{"n", 1}});
  // No threshold is passed to open_file: Debug gets through by default, while the Trace line below
  // is dropped.
  write(Level::Trace, "ovix::a", "below the threshold");
  write(Level::Warn, "ovix::a", "second", {{"p", "x\ny"}});
  // After close the last write goes nowhere, so the file holds the earlier line and two new ones:
  // three in all.
  close();
  write(Level::Warn, "ovix::a", "after close");

  const auto lines = file_lines(dir / "ovix.log");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier");
  // 2024-05-01T12:00:00.123456+00:00 DEBUG ...
  for (std::size_t i : {1u, 2u}) {
    // The time stamp takes 32 characters: 10 for the date, 1 for T, 15 for the time with
    // microseconds and 6 for the offset. Index 32 is then the space, and the level starts at 33.
    // The size is asserted first because the indexing below relies on it.
    ASSERT_GT(lines[i].size(), 33u);
    EXPECT_EQ(lines[i][4], '-');
    EXPECT_EQ(lines[i][10], 'T');
    EXPECT_EQ(lines[i][32], ' ') << lines[i];
  }
  EXPECT_EQ(lines[1].substr(33), "DEBUG ovix::a: first n=1");
  EXPECT_EQ(lines[2].substr(33), "WARN ovix::a: second p=x\\ny");
}

TEST(LogFile, RefusesWhatItCannotUse) {
  test::TempDir dir;
  auto missing = open_file(dir / "no" / "such" / "folder.log");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_code, ENOENT);

  // A terminal: writing there would tear the frame.
  test::Pty pty;
  // The pty's slave side has a path of its own, so the terminal is refused through the same call
  // as a regular file.
  auto terminal = open_file(::ttyname(pty.slave()));
  ASSERT_FALSE(terminal);
  EXPECT_EQ(terminal.error().display(), "the log file is a terminal");
  // Neither refused open may leave a sink behind.
  EXPECT_FALSE(enabled(Level::Error, "t"));

  ASSERT_TRUE(open_file(dir / "new.log"));
  close();
  // A log created here is readable and writable by its owner alone, mode 0600.
  EXPECT_EQ(std::filesystem::status(dir / "new.log").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace ovix::platform::log
