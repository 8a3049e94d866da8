// The real ovix in tmux at fixed sizes, read back as `capture-pane -p` shows it: the tab bar, the
// Changes pane, the status row and the footer of real repositories, the small-terminal body and
// the badges, the search box, and names that carry control characters.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/git_repo.hpp"
#include "support/sgr_mouse.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using test::GitRepo;
using test::TmuxOptions;
using test::TmuxSession;

std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(screen.substr(start, end - start));
  }
  if (start < screen.size()) out.push_back(screen.substr(start));
  return out;
}

// A row of the full-width pane without its borders and the blanks before the right one.
std::string inside(const std::string& row) {
  const std::string border = "\u2502";
  std::string text = row;
  if (text.starts_with(border)) text.erase(0, border.size());
  if (text.ends_with(border)) text.erase(text.size() - border.size());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string root_of(const GitRepo& repo) { return std::filesystem::canonical(repo.path()).string(); }

TmuxOptions at(const GitRepo& repo, std::uint16_t width, std::uint16_t height) {
  TmuxOptions options;
  options.width = width;
  options.height = height;
  options.arguments = {repo.path().string()};
  return options;
}

// The screen once `text` is on it (the repository is loaded by then); the test fails otherwise.
std::vector<std::string> screen_with(const TmuxSession& t, const std::string& text) {
  EXPECT_TRUE(t.wait_for_screen(text)) << "never shown: " << text << "\n" << t.screen() << t.file("err");
  return rows_of(t.screen());
}

void quit(const TmuxSession& t) {
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(ScreenInTmux, CleanRepositoryAt80x24) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  TmuxSession t(at(repo, 80, 24));
  const auto rows = screen_with(t, "Press r to refresh.");
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], " 1 Changes  2 History  3 Branches  4 Tags  5 Remotes  6 Stashes  ? Help  q Quit");
  EXPECT_TRUE(rows[1].starts_with("\u256d Changes \u00b7 main \u2500")) << rows[1];
  EXPECT_EQ(inside(rows[2]), "Working tree clean.");
  EXPECT_EQ(inside(rows[3]), "Press r to refresh.");
  EXPECT_EQ(rows[22], " \uF111 " + root_of(repo) + " \u00b7 Changes \u00b7 main");
  // A clean tree offers no discard.
  EXPECT_EQ(rows[23], "    p Pull   P Push   Enter Open   v Visual   Space Select   s Stage/Unstage");
  quit(t);
}

// One program through several small sizes: the compact body, then the badges alone as the width
// shrinks, then sizes with next to no room, and back to a full screen.
TEST(ScreenInTmux, SmallTerminalsShowTheCompactBodyAndShrinkTheBadges) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  TmuxSession t(at(repo, 30, 10));
  auto rows = screen_with(t, "Repository changes");
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "               ? Help  q Quit");  // badges at columns 14-21 and 22-29
  EXPECT_EQ(rows[1], "Changes");
  EXPECT_EQ(rows[2], "Terminal is small; Tab cycles");
  EXPECT_EQ(rows[3], "routes and Esc returns.");
  EXPECT_EQ(rows[4], "Repository changes");

  struct Case {
    std::uint16_t width;
    std::string row0;
  };
  for (const Case& c : {Case{8, " q Quit"}, Case{12, "? He q Quit"}}) {
    SCOPED_TRACE(c.width);
    t.resize(c.width, 24);
    EXPECT_TRUE(t.wait_until([&] { return rows_of(t.screen()).front() == c.row0; }))
        << "row 0: [" << rows_of(t.screen()).front() << "]";
  }
  // Sizes with next to no room draw without failing; a full size brings everything back.
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{8, 3}, std::pair{200, 60}, std::pair{80, 24}}) {
    t.resize(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  }
  EXPECT_TRUE(t.wait_for_screen("Press r to refresh.")) << t.screen();
  EXPECT_EQ(rows_of(t.screen()).front(),
            " 1 Changes  2 History  3 Branches  4 Tags  5 Remotes  6 Stashes  ? Help  q Quit");
  EXPECT_EQ(t.modes(), "1 1 0");
  quit(t);
}

TEST(ScreenInTmux, ChangedFilesConflictsAndDetachedHead) {
  struct Case {
    const char* what;
    std::function<void(GitRepo&)> fixture;
    std::string title;  // the start of row 1
    std::vector<std::string> inside;  // rows 2.. of the pane, without borders
  };
  const std::vector<Case> cases = {
      {"a modified file in a folder and a rename",
       [](GitRepo& r) {
         r.sh("mkdir src && echo x > src/main.rs && echo a > a && git add . && git commit -qm one");
         r.sh("echo y >> src/main.rs && git mv a b");
       },
       "\u256d Changes \u00b7 main \u2500",
       {"R \u00b7   \uF15B b  \u2190 a", "\u00b7 M \u25be \uF07C src/", "\u00b7 M     \uE7A8 main.rs"}},
      {"a real merge conflict",
       [](GitRepo& r) {
         r.commit_file("f.txt", "base\n", "base");
         r.sh("git checkout -qb other && echo theirs > f.txt && git commit -qam theirs && git checkout -q - && "
              "echo ours > f.txt && git commit -qam ours && (git merge -q other >/dev/null 2>&1 || true)");
       },
       "\u256d Changes \u00b7 main \u2500",
       {"! !   \uF15B f.txt  [both modified]  stages 1:$1 2:$2 3:$3"}},
      {"a detached HEAD",
       [](GitRepo& r) {
         r.commit_file("README.md", "hello\n", "first");
         r.sh("git checkout -q --detach && echo more >> README.md");
       },
       "\u256d Changes \u00b7 $id \u2500",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    c.fixture(repo);
    const auto fill = [&](std::string text) {
      for (const std::string stage : {"1", "2", "3"}) {
        if (const auto at = text.find("$" + stage); at != std::string::npos) {
          text.replace(at, 2, repo.git("rev-parse :" + stage + ":f.txt").substr(0, 7));
        }
      }
      if (const auto at = text.find("$id"); at != std::string::npos) {
        text.replace(at, 3, repo.git("rev-parse HEAD").substr(0, 7));
      }
      return text;
    };
    TmuxSession t(at(repo, 80, 24));
    // The footer is there from the first frame; the pane's rows only once the repository is loaded.
    const auto rows = screen_with(t, c.inside.empty() ? fill(c.title) : fill(c.inside.front()));
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_TRUE(rows[1].starts_with(fill(c.title))) << rows[1];
    for (std::size_t i = 0; i < c.inside.size(); ++i) EXPECT_EQ(inside(rows[2 + i]), fill(c.inside[i])) << i;
    quit(t);
  }
}

TEST(ScreenInTmux, SearchBoxSitsOnTheLastInnerRow) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  repo.sh("for i in 1 2 3 4 5; do echo $i > ab$i; done && "
          "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do echo $i > x$i; done");
  TmuxSession t(at(repo, 80, 24));
  screen_with(t, "ab1");
  // The cursor starts on the first match; the next is the second of five.
  t.send_keys({"/", "a", "b", "Enter", "n"});
  auto rows = screen_with(t, "/ab  2/5");
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[20], "\u2502" + std::string(69, ' ') + "/ab  2/5 \u2502");
  // The box took the last inner row from the tree: 18 rows of names above it, none on its row.
  EXPECT_FALSE(inside(rows[19]).empty()) << rows[19];
  EXPECT_EQ(rows[20].find("\uF15B"), std::string::npos) << rows[20];
  quit(t);
}

TEST(ScreenInTmux, AWideQueryGetsABoxOfItsDisplayWidth) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  repo.sh("echo 1 > '\u65e5\u672c1' && echo 2 > '\u65e5\u672c2'");
  TmuxSession t(at(repo, 80, 24));
  screen_with(t, "\u65e5\u672c1");
  t.send_keys({"/"});
  t.send_keys({"-l", "\u65e5\u672c"});
  auto rows = screen_with(t, "/\u65e5\u672c  1/2");
  ASSERT_EQ(rows.size(), 24u);
  // Two wide characters take four columns: the box is two columns wider than for "ab".
  EXPECT_EQ(rows[20], "\u2502" + std::string(67, ' ') + "/\u65e5\u672c  1/2 \u2502") << rows[20];
  t.send_keys({"Enter"});  // leaves the search line, so q is a key again
  quit(t);
}

TEST(ScreenInTmux, ControlCharactersInANameNeverReachTheTerminal) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  repo.sh("touch \"$(printf 'x\\033]0;title\\007y.txt')\"");
  TmuxSession t(at(repo, 80, 24));
  const auto rows = screen_with(t, "]0;title");
  EXPECT_EQ(inside(rows[2]), "\u00b7 A   \uF15B x\uFFFD]0;title\uFFFDy.txt");
  // The name's own bytes never went out: no title was set and no bell rang.
  const std::string raw = t.raw_output();
  EXPECT_EQ(raw.find("\x1b]0;title"), std::string::npos);
  EXPECT_EQ(raw.find('\x07'), std::string::npos);
  EXPECT_NE(t.tmux({"display", "-p", "-t", "e2e", "#{pane_title}"}), "title\n");
  quit(t);
}

// A click on "? Help" lands on the badge the hit map recorded there: the palette opens.
TEST(ScreenInTmux, AClickOnTheHelpBadgeOpensThePalette) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  TmuxSession t(at(repo, 80, 24));
  const auto rows = screen_with(t, "Press r to refresh.");
  const auto column = rows[0].find("? Help");
  ASSERT_NE(column, std::string::npos);
  // The tab bar is ASCII: a byte is a column. Press and release the left button on it.
  for (const bool press : {true, false}) {
    t.send_keys(test::sgr_mouse(test::kLeftButton, static_cast<int>(column) + 1, 0, press));
  }
  EXPECT_TRUE(t.wait_for_screen(" Commands \u00b7 Changes \u00b7 ")) << t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find(" Commands \u00b7 ") == std::string::npos; }));
  quit(t);
}

// A TOML error in a user file deep in its folders: at 120 columns the status row keeps the
// reason in view, the path shortened in its middle and the error's lines joined by a mark.
TEST(ScreenInTmux, AConfigurationErrorKeepsItsReasonInViewOnOneLine) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  test::TempDir settings;
  const std::string file = "a-folder-of-user-settings-with-a-rather-long-name/and-another-level-below-it/ovix.toml";
  settings.write(file, "[input]\nmouse-capture = 5\n");
  TmuxOptions options = at(repo, 120, 30);
  options.environment.emplace_back("OVIX_CONFIG", (settings / file).string());
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_screen("user config ")) << t.screen();
  const std::string status = rows_of(t.screen())[28];
  EXPECT_TRUE(status.starts_with(" \uF057 user config " + settings.path().string().substr(0, 8))) << status;
  EXPECT_NE(status.find("ovix.toml: could not parse TOML: line"), std::string::npos) << status;
  EXPECT_TRUE(status.ends_with("expected a boolean; built-in defaults are active")) << status;
  EXPECT_EQ(status.find("\uFFFD"), std::string::npos) << status;
  quit(t);
}

// Wheeling far past the end of the Changes list, then one turn back: the view moves at once.
TEST(ScreenInTmux, OneWheelTurnBackAfterRunningPastTheEndMoves) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "first");
  repo.sh("for i in $(seq 10 69); do echo u > u$i.txt; done");
  TmuxSession t(at(repo, 120, 30));
  ASSERT_TRUE(t.wait_for_screen("u10.txt")) << t.screen() << t.file("err");
  // Row 10 lies inside the Changes list on the left.
  for (int i = 0; i < 60; ++i) t.send_keys(test::sgr_mouse(test::kWheelDown, 10, 10));
  // The palette opens only after every turn before it was taken.
  t.send_keys({"?"});
  ASSERT_TRUE(t.wait_for_screen(" Commands \u00b7 Changes \u00b7 ")) << t.screen();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_until([&] { return t.screen().find(" Commands \u00b7 ") == std::string::npos; })) << t.screen();
  // The list's rows (the names, all as wide, end at its scrollbar), not the Preview's header naming
  // the file under the cursor.
  const auto listed = [&](const std::string& name) {
    const std::string screen = t.screen();
    return screen.find(name + "\u2502") != std::string::npos || screen.find(name + "\u2503") != std::string::npos;
  };
  ASSERT_TRUE(t.wait_until([&] { return listed("u69.txt"); })) << t.screen();
  ASSERT_FALSE(listed("u10.txt")) << t.screen();

  t.send_keys(test::sgr_mouse(test::kWheelUp, 10, 10));
  EXPECT_TRUE(t.wait_until([&] { return !listed("u69.txt"); }, std::chrono::seconds(10))) << t.screen();
  EXPECT_TRUE(listed("u42.txt")) << t.screen();
  quit(t);
}

}  // namespace
}  // namespace ovix::shell
