// The real ovix in tmux on a repository whose names hide characters a terminal draws as nothing
// or moves text with: a branch that is `main` with a zero width space, a file name holding a
// right-to-left override and one holding a line separator, a diff line with the override, a
// commit subject with a paragraph separator and a hook whose refusal holds a line separator. Each
// shows as its escape (the separators in one-line texts as the line break mark), and every row's
// right border stays in the last column.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"
#include "tui/text.hpp"

namespace ovix::shell {
namespace {

constexpr std::uint16_t kWidth = 120;

std::vector<std::string> lines_of(const std::string& screen) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < screen.size()) {
    const std::size_t end = screen.find('\n', start);
    out.push_back(screen.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// No hidden character reached the terminal, and each row that ends in a pane's right border
// (a vertical line or a right corner) has it in the last column; at least `bordered` rows do.
void expect_borders_in_place(const std::string& screen, std::size_t bordered) {
  for (const std::string_view hidden : {"\u200B", "\u202E", "\u2028", "\u2029"}) {
    EXPECT_EQ(screen.find(hidden), std::string::npos) << screen;
  }
  std::size_t seen = 0;
  for (std::string line : lines_of(screen)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const bool bordered_row = line.ends_with("\u2502") || line.ends_with("\u256E") || line.ends_with("\u256F");
    if (!bordered_row) continue;
    ++seen;
    // With no hidden character on the screen, the measure here is the terminal's.
    EXPECT_EQ(tui::display_width(line), kWidth) << line << "\n" << screen;
  }
  EXPECT_GE(seen, bordered) << screen;
}

TEST(InvisibleInTmux, HiddenCharactersShowAsEscapesAndBordersStayInPlace) {
  test::GitRepo repo("-b main");
  repo.sh("git config user.name 'Ovix Test' && git config user.email t@e.invalid");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo two > a.txt && git add a.txt && git commit -qm 'subject\u2029tail' && "
          "git branch 'main\u200B'");
  repo.sh(
      "printf 'admin = 0 \\342\\200\\256 # trojan\\n' > 'report\u202Efdp.exe' && printf 'x\\n' > 'line\u2028sep.txt' && "
      "echo new > n.txt && git add n.txt");
  const test::TempDir markers;
  const std::string marker = (markers.path() / "hook-ran").string();
  repo.dir().write(".git/hooks/pre-commit", "#!/bin/sh\necho ran >> '" + marker +
                                                "'\nprintf 'hook says\\342\\200\\250no\\n' >&2\nexit 1\n");
  repo.sh("chmod +x .git/hooks/pre-commit");

  test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = kWidth;
  options.height = 30;
  options.environment.emplace_back("GIT_EDITOR", "false");
  test::TmuxSession t(options);

  // Changes: both names escaped; the first file's diff shows the override escaped in its line.
  ASSERT_TRUE(t.wait_for_screen("report\\u{202e}fdp.exe")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("line\\u{2028}sep.txt")) << t.screen();
  t.send_keys({"j"});
  t.send_keys({"j"});
  EXPECT_TRUE(t.wait_for_screen("admin = 0 \\u{202e} # trojan")) << t.screen();
  expect_borders_in_place(t.screen(), 20);

  // History: the subject with its separator escaped.
  t.send_keys({"2"});
  ASSERT_TRUE(t.wait_for_screen("subject\\u{2029}tail")) << t.screen();
  expect_borders_in_place(t.screen(), 20);

  // Branches: the two names apart.
  t.send_keys({"3"});
  ASSERT_TRUE(t.wait_for_screen("main\\u{200b}")) << t.screen();
  expect_borders_in_place(t.screen(), 20);

  // The hook refuses: its line separator is a line break, on the one message line and in the
  // lines of Git's error text below it.
  t.send_keys({"1"});
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen();
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Add n"});
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen(" Mutation failed ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("hook says \u23CE no")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u2502  hook says   ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u2502  no   ")) << t.screen();
  expect_borders_in_place(t.screen(), 20);
  EXPECT_EQ(markers.read("hook-ran"), "ran\n");

  t.send_keys({"Escape"});
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
