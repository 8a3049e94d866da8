// Clipboard, working-directory and progress sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/clipboard.hpp"
#include "terminal/progress.hpp"
#include "terminal/working_directory.hpp"

namespace ovix::terminal {
namespace {

using E = TerminalSequenceError;
using Sequences = std::vector<std::string>;

// Features that are not named here stay false.
const TerminalCapabilities kUlmar{.working_directory = true, .clipboard = true, .progress = true};

std::string osc(const std::string& payload) { return "\x1b]" + payload + "\x1b\\"; }

// Three bytes become four characters, and a shorter last group is padded with =. The bytes FB EF
// split into the six-bit values 62, 62 and 60, which gives ++8= and pins the alphabet with + and
// /. The text need not be valid UTF-8, and an empty text still gives a sequence.
TEST(Clipboard, Base64OfTheTextBytes) {
  struct Case {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"a.txt", "YS50eHQ="},
      {"\xff\xfe\xfd", "//79"},
      {"\xfb\xef", "++8="},
  };
  for (const auto& c : cases) {
    auto out = encode_clipboard(kUlmar, c.text);
    ASSERT_TRUE(out.has_value()) << c.text;
    EXPECT_EQ(*out, osc("52;c;" + c.encoded)) << c.text;
  }
}

TEST(Clipboard, LimitsAndCapability) {
  const std::string largest(kMaxClipboardBytes, 'a');
  auto out = encode_clipboard(kUlmar, largest);
  ASSERT_TRUE(out.has_value());
  // 1048576 bytes are 349525 groups of three and one byte over, so the last 4 stands for the
  // padded group: 1398104 characters plus 9 for the frame.
  EXPECT_EQ(out->value().size(), std::string("\x1b]52;c;\x1b\\").size() + kMaxClipboardBytes / 3 * 4 + 4);

  out = encode_clipboard(kUlmar, largest + "a");
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().display(), "clipboard text is 1048577 bytes; maximum is 1048576");

  // A text with a NUL is refused with the same kind of error, which carries the length 3. The
  // explicit length keeps the literal from ending at the NUL.
  out = encode_clipboard(kUlmar, std::string("a\0b", 3));
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error(), E{E::ClipboardLimit{3}});

  // Without the capability the call succeeds with nullopt, so there is nothing to write and
  // nothing to report.
  out = encode_clipboard(TerminalCapabilities{}, "a.txt");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, std::nullopt);
}

// The two forms are judged separately, and one that cannot be sent is listed in omitted while the
// other still goes out. A tab or U+0085 can be percent-encoded for OSC 7 but is refused in the
// plain path of OSC 9;9. A relative path or invalid UTF-8 rules out both.
TEST(WorkingDirectory, UriAndPlainPath) {
  struct Case {
    std::string path;
    Sequences sequences;
    std::vector<E> omitted;
  } cases[] = {
      {"/w/My Repo/\xC3\xA4", {osc("7;file:///w/My%20Repo/%C3%A4"), osc("9;9;/w/My Repo/\xC3\xA4")}, {}},
      // A backslash belongs to the file name; turning it into a slash would name another path.
      {"/w/a\\b", {osc("7;file:///w/a%5Cb"), osc("9;9;/w/a\\b")}, {}},
      {"//w/x", {osc("7;file:///w/x"), osc("9;9;//w/x")}, {}},
      {"/", {osc("7;file:///"), osc("9;9;/")}, {}},
      {"/a\"#%;<>?`{}:b~", {osc("7;file:///a%22%23%25%3B%3C%3E%3F%60%7B%7D:b~"), osc("9;9;/a\"#%;<>?`{}:b~")}, {}},
      {"/w/a\tb", {osc("7;file:///w/a%09b")}, {E{E::Osc9WorkingDirectory{"/w/a\tb"}}}},
      {"/w/\x7f", {osc("7;file:///w/%7F")}, {E{E::Osc9WorkingDirectory{"/w/\x7f"}}}},
      {"/w/\xC2\x85", {osc("7;file:///w/%C2%85")}, {E{E::Osc9WorkingDirectory{"/w/\xC2\x85"}}}},
      {"/w/\xC2\xA0", {osc("7;file:///w/%C2%A0"), osc("9;9;/w/\xC2\xA0")}, {}},
      {"w/repo", {}, {E{E::Osc7WorkingDirectory{"w/repo"}}, E{E::Osc9WorkingDirectory{"w/repo"}}}},
      {"/w/\xff", {}, {E{E::Osc7WorkingDirectory{"/w/\xff"}}, E{E::Osc9WorkingDirectory{"/w/\xff"}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_working_directory(kUlmar, c.path), (WorkingDirectorySequences{c.sequences, c.omitted})) << c.path;
  }
  // Without the capability even a relative path is not reported as omitted.
  EXPECT_EQ(encode_working_directory(TerminalCapabilities{}, "w/repo"), WorkingDirectorySequences{});
}

TEST(WorkingDirectory, LengthLimits) {
  // 4096 bytes of path is the most OSC 9;9 takes; its URI is longer.
  const std::string at_limit = "/" + std::string(4095, 'a');
  auto out = encode_working_directory(kUlmar, at_limit);
  EXPECT_EQ(out.sequences, Sequences{osc("9;9;" + at_limit)});
  EXPECT_EQ(out.omitted, std::vector<E>{E{E::Osc7WorkingDirectoryLimit{4096 + 7}}});

  // Short enough as a path, too long once "ä" is percent-encoded.
  std::string umlauts = "/";
  // The path is 1 + 700 * 3 = 2101 bytes. Encoded, each round takes 7 bytes, so the URI is 7 + 1 +
  // 700 * 7 = 4908.
  for (int i = 0; i < 700; ++i) umlauts += "\xC3\xA4/";
  out = encode_working_directory(kUlmar, umlauts);
  EXPECT_EQ(out.sequences, Sequences{osc("9;9;" + umlauts)});
  ASSERT_EQ(out.omitted.size(), 1U);
  EXPECT_EQ(out.omitted[0].display(), "OSC 7 working-directory URI is 4908 bytes; maximum is 4096");

  const std::string too_long = "/" + std::string(4096, 'a');
  out = encode_working_directory(kUlmar, too_long);
  EXPECT_EQ(out.sequences, Sequences{});
  EXPECT_EQ(out.omitted,
            (std::vector<E>{E{E::Osc7WorkingDirectoryLimit{4097 + 7}}, E{E::Osc9WorkingDirectoryLimit{4097}}}));
}

// The percentage is written for Normal alone and is capped, so 250 becomes 100. Error and
// Indeterminate leave out the 45 they are given, and None has the same bytes as the reset.
TEST(Progress, SequencePerState) {
  EXPECT_EQ(progress_sequence(ProgressState::None), osc("9;4;0"));
  EXPECT_EQ(progress_reset_sequence(), osc("9;4;0"));
  EXPECT_EQ(progress_sequence(ProgressState::Normal, 0), osc("9;4;1;0"));
  EXPECT_EQ(progress_sequence(ProgressState::Normal, 45), osc("9;4;1;45"));
  EXPECT_EQ(progress_sequence(ProgressState::Normal, 100), osc("9;4;1;100"));
  EXPECT_EQ(progress_sequence(ProgressState::Normal, 250), osc("9;4;1;100"));
  EXPECT_EQ(progress_sequence(ProgressState::Error, 45), osc("9;4;2"));
  EXPECT_EQ(progress_sequence(ProgressState::Indeterminate, 45), osc("9;4;3"));
}

}  // namespace
}  // namespace ovix::terminal
