// The real ovix in tmux writing into a user configuration written by hand: a saved preference
// and a trusted repository change only their own bytes, every comment and the layout of the
// trust list stay.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxSession;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(UserConfigInTmux, APreferenceAndATrustChangeOnlyTheirOwnBytes) {
  test::GitRepo repo("-b main");
  repo.commit_file("notes.txt", "one\n", "init");
  repo.sh("echo two >> notes.txt");
  // A file-system monitor the repository names: held back until the repository is trusted.
  test::TempDir marks;
  const fs::path marker = marks.path() / "fsmonitor";
  marks.write("fsmonitor.sh", "#!/bin/sh\necho ran >> '" + marker.string() + "'\n");
  fs::permissions(marks.path() / "fsmonitor.sh", fs::perms::owner_all);
  repo.sh("git config core.fsmonitor '" + (marks.path() / "fsmonitor.sh").string() + "'");

  const std::string before =
      "# ovix settings, kept by hand\n"
      "preview.layout = \"unified\"      # dotted keys\n"
      "preview.scope = 'patch'\n"
      "\"preview\".whitespace = \"exact\"\n"
      "preview.word-wrap = false       # off for tables\n"
      "\n"
      "[keymap]\n"
      "gg = \"motion.top\"   # jump\n"
      "\n"
      "[trust]\n"
      "repositories = [\n"
      "    # work\n"
      "    \"/srv/work\",  # the work tree\n"
      "\n"
      "    # old: \"/srv/gone\",\n"
      "]  # end of the list\n";

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 200;
  options.config = before;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED · Git programs held back")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_screen(" Changes · main ")) << t.screen() << t.file("err");

  // z toggles word wrap, which is saved at once.
  t.send_keys({"z"});
  EXPECT_TRUE(t.wait_until([&] { return t.file("config.toml") != before; })) << t.file("config.toml");
  EXPECT_EQ(t.file("config.toml"), replaced(before, "word-wrap = false", "word-wrap = true"));
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_FALSE(fs::exists(marker));

  const std::string saved = t.file("config.toml");
  const std::string canonical = fs::canonical(repo.path()).string();
  const std::string trusted = replaced(saved, "  # the work tree\n", "  # the work tree\n    \"" + canonical + "\",\n");
  // Trusting asks first; y confirms.
  t.send_keys({"t"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm repository trust ")) << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_until([&] { return t.file("config.toml") != saved; })) << t.screen();
  EXPECT_EQ(t.file("config.toml"), trusted);
  EXPECT_TRUE(t.wait_until([&] { return !contains(t.screen(), "UNTRUSTED"); })) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return fs::exists(marker); })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
