// The application probe run as a developer runs it: a script on standard input or in a file,
// against a temporary repository.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace ovix::test {
namespace {

// Runs the script command on the repository with the script text on standard input. The options go
// last, so a test can end them with a path and have the script read from that file instead.
Captured probe(const GitRepo& repo, std::vector<std::string> options, const std::string& script) {
  std::vector<std::string> argv{tool("ovix-app-probe").string(), "script", "--repo", repo.path().string()};
  argv.insert(argv.end(), options.begin(), options.end());
  return capture(argv, std::nullopt, script);
}

// Each test starts with one commit on main and one uncommitted edit to the same file, which is why
// a preloaded record reports paths=1 unless the test changes the tree first.
class AppProbe : public ::testing::Test {
 protected:
  AppProbe() {
    repo_.commit_file("src/main.rs", "fn main() {}\n", "init");
    // The edit is to a tracked file, so a plain git stash can put it away and leave the tree
    // clean.
    repo_.sh("echo '// more' >> src/main.rs");
  }
  GitRepo repo_;
};

// An action is echoed after "> " in normalised form, followed by its numbered effects, while dumps
// and layouts print bare lines. The dump asks for the width before the status but gets the status
// first, because fields come out in the order of the record and not of the request.
TEST_F(AppProbe, ActionsPrintTheirEffectsAndDumpsFollowTheRecord) {
  // The starting size equals the first Resize, so that action changes nothing and has no effects;
  // the second one, to 96 by 18, does change the size and asks for a redraw.
  const auto run = probe(repo_, {"--preload", "--size", "100x20"},
                         "# a comment, then a blank line\n"
                         "\n"
                         "Resize(100, 20)\n"
                         "Resize( 96 , 18 )\n"
                         "SetStatus(\"tab\\there\\x07\")\n"
                         "!dump view.terminal_width view.status repository\n"
                         "!layout\n"
                         "!commands context\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The layout adds up to the new size: one header row, 15 body rows, one status row and one
  // footer row make 18, and the two visible panes, 19 and 77 wide, make 96. Each tab starts one
  // column after the end of the one before, so history begins at 0 + 11 + 1 = 12 and branches at
  // 12 + 11 + 1 = 24.
  EXPECT_EQ(run.out,
            "> Resize(100, 20)\n"
            "(no effects)\n"
            "> Resize(96, 18)\n"
            "#1 Redraw\n"
            "> SetStatus(\"tab\\there\\x07\")\n"
            "#1 Redraw\n"
            "view.status=\"tab\\there\\x07\"\n"
            "view.terminal_width=96\n"
            "repository=ready(paths=1, head=branch(\"main\"))\n"
            "mode=split\n"
            "header=0,0,96,1\n"
            "body=0,1,96,15\n"
            "status=0,16,96,1\n"
            "footer=0,17,96,1\n"
            "pane.changes=0,1,19,15\n"
            "pane.preview=19,1,77,15\n"
            "pane.history=none\n"
            "pane.context=none\n"
            "tab.changes=0,0,11,1\n"
            "tab.history=12,0,11,1\n"
            "tab.branches=24,0,12,1\n"
            "tab.tags=37,0,8,1\n"
            "tab.remotes=46,0,11,1\n"
            "tab.stashes=58,0,11,1\n"
            "visible.changes=13\n"
            "visible.history=0\n"
            "visible.context=0\n"
            "natural_width=19\n"
            "footer=[26:Pull, 27:PushDestination, 5:Activate, 21:Create, 22:Delete, 19:PreviousCollection, "
            "20:NextCollection]\n"
            "palette=[25:Fetch, 26:Pull, 27:PushDestination, 5:Activate, 21:Create, 22:Delete, "
            "19:PreviousCollection, 20:NextCollection, 3:Search, 4:Refresh, 33:Copy, 0:OpenChanges, 1:OpenHistory, "
            "2:OpenRepository, 36:Quit, 35:Suspend]\n");
}

// The script comes from a file here and standard input is empty. Without --preload nothing has
// been loaded before the first line, so the repository is still being discovered and the lists are
// empty.
TEST_F(AppProbe, WithoutPreloadTheRecordIsTheStartUpOne) {
  TempDir dir;
  dir.write("script", "!dump repository branches history.entries view.focused_pane view.layout_generation\n!layout\n");
  const auto run = probe(repo_, {"--size", "35x24", (dir / "script").string()}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Only the start of the output is compared, down to the layout mode that 35 by 24 gives; the
  // rest of the layout is left open.
  const std::string expected_start =
      "view.layout_generation=1\n"
      "view.focused_pane=changes\n"
      "history.entries=shared(0)\n"
      "branches=[]\n"
      "repository=discovering\n"
      "mode=tiny\n";
  EXPECT_EQ(run.out.substr(0, expected_start.size()), expected_start);
}

// Stashing moves the fixture's edit out of the tree, so one command gives both expected values: a
// single stash and zero changed paths.
TEST_F(AppProbe, PreloadTakesTheStashesAndTheCleanTree) {
  repo_.sh("git stash -q");
  const auto run = probe(repo_, {"--preload"}, "!dump stashes repository\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "stashes=[stash@{0}]\n"
            "repository=ready(paths=0, head=branch(\"main\"))\n");
}

// Lists two remotes, then breaks the branch configuration and lists again. The fork address
// carries a user, a password and a query, yet the dump shows only the remote's name. No command
// here contacts fork; it is only added to the configuration.
TEST_F(AppProbe, PreloadListsTheRemotesFromGit) {
  GitRepo remote("--bare");
  // Pushing with -u records the upstream of main, which the current_branch and upstream fields
  // need.
  repo_.sh("git remote add origin " + remote.path().string() + " && git push -q -u origin main && " +
           "git remote add fork 'https://u:p@h/f.git?tok=1'");
  auto run = probe(repo_, {"--preload"},
                   "!dump remotes.remotes remotes.branches remotes.current_branch remotes.upstream remotes_generation "
                   "view.context_pane.remotes_failure\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The remotes come out as fork, then origin, although origin was added first.
  EXPECT_EQ(run.out,
            "view.context_pane.remotes_failure=none\n"
            "remotes_generation=1\n"
            "remotes.remotes=[\"fork\", \"origin\"]\n"
            "remotes.branches=[\"refs/heads/main\"]\n"
            "remotes.current_branch=\"main\"\n"
            "remotes.upstream=\"refs/heads/main\"\n");

  // A listing the configuration makes fail is the Remotes tab's failure, not the preload's.
  repo_.sh("git config branch.main.merge main");
  // The merge setting was a full ref, refs/heads/main, and is now the bare word main, which the
  // listing refuses. The run still exits with 0 and the failure text sits in its own field.
  run = probe(repo_, {"--preload"}, "!dump remotes.remotes view.context_pane.remotes_failure\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("remotes.remotes=[]\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("configured upstream remote or merge ref was invalid"), std::string::npos) << run.out;
}

// Follows loads from request to result. A line with "<" is a result fed back into the record, and
// the effects it causes are numbered from #1 again. Performing CancelDiff alone prints no result,
// so the first "<" line belongs to the discovery.
TEST_F(AppProbe, PerformRunsTheLoadsAndAnswerShowsStaleness) {
  const std::string path = "\"" + repo_.path().string() + "\"";
  // The first Refresh asks with id=1. Of the two at the end, the earlier asks with id=2 and is
  // overtaken by the later one before the answer arrives, so the answer for id=2 must leave no
  // effects.
  const auto run = probe(repo_, {}, "Refresh\n!perform #1\n!perform\n!pending\nRefresh\nRefresh\n!answer #2 failed TimedOut \"slow\"\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string expected_start = "> Refresh\n#1 CancelDiff\n#2 DiscoverRepository(path=" + path +
                                     ", id=1)\n#3 Redraw\n"
                                     "< RepositoryLocated(path=" +
                                     path + ", root=" + path + ", generation=1, id=1)\n(no effects)\n< RepositoryDiscovered(";
  EXPECT_EQ(run.out.substr(0, expected_start.size()), expected_start);
  // On Changes the lists wait for the installed load, which asks for the preview, then for them.
  const auto loaded = run.out.find("< RepositoryLoaded(path=" + path +
                                   ", ready, generation=1, paths=1, id=1)\n#1 Redraw\n#2 PrepareDiff(");
  // The search starts at the loaded result, so a history request printed earlier does not count.
  // If that result is missing, the search starts past the end and finds nothing either.
  const auto lists = run.out.find("\n#3 LoadHistoryPage(", loaded);
  EXPECT_NE(loaded, std::string::npos) << run.out;
  EXPECT_NE(lists, std::string::npos) << run.out;
  // The list results follow in the order their loads were asked for.
  const auto page = run.out.find("< HistoryPageLoaded(");
  const auto refs = run.out.find("< RefsLoaded(branches-and-tags");
  const auto stashes = run.out.find("< RefsLoaded(stashes");
  EXPECT_LT(page, refs);
  EXPECT_LT(refs, stashes);
  // A discovery answered after a newer refresh is stale: no effects.
  EXPECT_TRUE(run.out.ends_with("< RepositoryLoaded(path=" + path + ", failure=\"slow\", id=2)\n(no effects)\n"))
      << run.out;
}

// Trust and a preview preference saved from a script: `!perform` runs the configuration effects
// against the user file the probe found, and the results come back into the record.
TEST(AppProbeConfiguration, TrustAndSaveRunEndToEnd) {
  TempDir home;
  home.write("user/config.toml", "[appearance]\n");
  const auto user = home / "user/config.toml";
  // The probe is a child process and finds the user file through this variable, so it must be set
  // before the run.
  ScopedEnv config("OVIX_CONFIG", user.string());
  GitRepo repo;
  repo.commit_file(".ovix.toml", "[keymap]\ngx = \"app.quit\"\n", "init");
  // The trust entry is expected under the resolved path, which differs from repo.path() when the
  // temporary directory is reached through a symbolic link.
  const std::string canonical = std::filesystem::canonical(repo.path()).string();

  // The order matters: the first dump records the untrusted state, Trust needs Confirm before its
  // effect is performed, and the second dump must come after that !perform to see the reloaded
  // settings. The word wrap toggle then needs a !perform of its own to reach the user file.
  const auto run = probe(repo, {"--preload"},
                         "!dump config.repository_config config.settings.bindings\n"
                         "Trust\n"
                         "Confirm\n"
                         "!perform\n"
                         "!pending\n"
                         "!dump view.status config.repository_config config.settings.bindings\n"
                         "ToggleWordWrap\n"
                         "!perform\n"
                         "!dump view.preview_pane.preferences.word_wrap\n");
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("config.repository_config=untrusted\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("#1 PersistTrust("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("< ConfigLoaded("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("view.status=\"Trusted exact canonical repository config and reloaded it.\"\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("config.repository_config=applied\n"), std::string::npos) << run.out;
  // The repository's own binding joined the settings.
  const auto count = [&](std::size_t from) {
    const auto at = run.out.find("config.settings.bindings=", from);
    return at == std::string::npos ? std::string{} : run.out.substr(at, run.out.find('\n', at) - at);
  };
  const auto before = count(0);
  // Starting at the echoed Trust action skips the first dump. If the echo is missing, the offset
  // is npos, the result is empty and the assertion below stops the test before the number is
  // parsed.
  const auto after = count(run.out.find("> Trust"));
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  // Reads the digits after the equals sign; std::stoul would throw on an empty line, hence the
  // assertions before it.
  const auto number = [](const std::string& line) { return std::stoul(line.substr(line.find('=') + 1)); };
  // The repository file holds exactly one binding, gx, so the count grows by one.
  EXPECT_EQ(number(after), number(before) + 1) << run.out;
  EXPECT_NE(run.out.find("< PreviewPreferencesSaved"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("view.preview_pane.preferences.word_wrap=true\n"), std::string::npos) << run.out;

  // The user file holds both.
  std::ifstream in(user);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[trust]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"" + canonical + "\""), std::string::npos) << text;
  const auto preview = text.find("[preview]");
  ASSERT_NE(preview, std::string::npos) << text;
  // Searching from the section header makes sure the setting comes after [preview] and not
  // somewhere before it.
  EXPECT_NE(text.find("word-wrap = true", preview), std::string::npos) << text;
  // Nothing of either is left to perform.
  EXPECT_EQ(run.out.find("PersistTrust(", run.out.find("< ConfigLoaded(")), std::string::npos) << run.out;
}

// The run stops at the first line it cannot carry out and exits with 1. Lines before it have taken
// effect and printed; lines after it must not run, which the absence of SetStatus("b") shows in
// the first case.
TEST_F(AppProbe, AMalformedLineEndsTheRunWithItsNumber) {
  struct Case {
    std::string script;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"SetStatus(\"a\")\nMotion(sideways)\nSetStatus(\"b\")\n", "> SetStatus(\"a\")\n#1 Redraw\nerror: line 2: "},
      {"!dump view.nothing\n", "error: line 1: no field named view.nothing\n"},
      {"!dump view\x01\n", "error: line 1: no field named view\\x01\n"},
      {"Bog\x1bus\n", "error: line 1: unknown action Bog\\x1bus\n"},
      {"\n!layout extra\n", "error: line 2: !layout takes no arguments\n"},
      {"!commands sideways\n", "error: line 1: expected a pane (changes, preview, history, context), found sideways\n"},
      {"!render\n", "error: line 1: unknown command !render\n"},
      {"!sh \"exit 3\"\n", "error: line 1: command failed with status 3\n"},
      {"!answer #9 failed Io \"x\"\n", "error: line 1: no pending effect #9\n"},
      {"!perform #9\n", "error: line 1: no pending effect #9\n"},
      {"!perform 1\n", "error: line 1: expected #N after !perform\n"},
  };
  for (const auto& c : cases) {
    const auto run = probe(repo_, {}, c.script);
    EXPECT_EQ(run.exit_code, 1) << c.script;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.script;
    EXPECT_EQ(run.out.find("SetStatus(\"b\")"), std::string::npos) << c.script;
  }
}

// Bad command lines exit with 2, apart from the 1 of a failing script, and leave standard output
// empty. The list covers no command, an unknown one, a size without a height, a height that is too
// big, an unknown depth, an option without its value and two script files.
TEST(AppProbeOptions, RefusesWhatItCannotRead) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"run"},
                                               {"script", "--size", "80"},
                                               {"script", "--size", "80x70000"},
                                               {"script", "--depth", "millions"},
                                               {"script", "--repo"},
                                               {"script", "a", "b"}}) {
    std::vector<std::string> argv{tool("ovix-app-probe").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = capture(argv);
    EXPECT_EQ(run.exit_code, 2) << testing::PrintToString(args);
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace
}  // namespace ovix::test
