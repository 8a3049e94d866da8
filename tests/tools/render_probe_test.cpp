// The render probe run as a developer runs it, on temporary repositories with an empty user
// configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>

#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace ovix::test {
namespace {

class RenderProbe : public ::testing::Test {
 protected:
  RenderProbe() { config_dir_.write("config.toml", ""); }

  Captured probe(std::vector<std::string> options) {
    std::vector<std::string> argv{tool("ovix-render-probe").string(), repo_.path().string()};
    argv.insert(argv.end(), options.begin(), options.end());
    return capture(argv);
  }

  TempDir config_dir_;
  ScopedEnv config_{"OVIX_CONFIG", (config_dir_ / "config.toml").string()};
  GitRepo repo_;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

TEST_F(RenderProbe, PrintsTheRowsThenTheMapAndResolvesPoints) {
  repo_.commit_file("README.md", "hello\n", "first");
  const auto run = probe({"--hits", "--at", "66,0", "--at", "5,5", "--at", "79,30", "--cursor"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto out = lines(run.out);
  ASSERT_GE(out.size(), 24u);
  EXPECT_EQ(out[0], " 1 Changes  2 History  3 Branches  4 Tags  5 Remotes  6 Stashes  ? Help  q Quit");
  EXPECT_EQ(out[23], "    p Pull   P Push   Enter Open   v Visual   Space Select   s Stage/Unstage");
  EXPECT_EQ(out[24], "hits generation=2 count=15");
  EXPECT_EQ(out[25], "hit 0 tab x=0 y=0 w=11 h=1 layer=2 click=1 wheel=0 changes");
  EXPECT_EQ(out[31], "hit 6 pane x=0 y=1 w=80 h=21 layer=1 click=1 wheel=1 changes");
  EXPECT_EQ(out[32], "hit 7 button x=64 y=0 w=8 h=1 layer=3 click=1 wheel=0 HelpBadge");
  EXPECT_EQ(out[out.size() - 4], "at 66,0 hit=7 button wheel=changes");
  EXPECT_EQ(out[out.size() - 3], "at 5,5 hit=6 pane wheel=changes");
  EXPECT_EQ(out[out.size() - 2], "at 79,30 hit=none wheel=changes");
  EXPECT_EQ(out.back(), "cursor hidden");
}

TEST_F(RenderProbe, FirstFrameScriptsAndTinySizes) {
  const auto first = probe({"--first", "--size", "30x10"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(lines(first.out).size(), 10u);
  EXPECT_EQ(lines(first.out)[1], "Changes");

  const auto narrow = probe({"--size", "12x4"});
  ASSERT_EQ(narrow.exit_code, 0) << narrow.err;
  EXPECT_EQ(lines(narrow.out)[0], "? He q Quit");

  repo_.dir().write("script", "SetStatus(\"from the script\")\n");
  const auto scripted = probe({"--script", (repo_.dir() / "script").string()});
  ASSERT_EQ(scripted.exit_code, 0) << scripted.err;
  EXPECT_EQ(lines(scripted.out)[22], " \uF05A from the script");
  EXPECT_NE(scripted.err.find("> SetStatus"), std::string::npos);

  EXPECT_EQ(probe({"--size", "80"}).exit_code, 2);
}

// The depth of the terminal holds after the preload reloaded the configuration: no colour at all
// under NO_COLOR, only palette indexes at 256 colours, the theme's own colours at true colour.
TEST_F(RenderProbe, TheColourDepthHoldsAfterThePreload) {
  config_dir_.write("config.toml", "[appearance]\ntheme = \"everforest-dark-hard\"\n");
  repo_.commit_file("README.md", "hello\n", "first");
  repo_.sh("echo changed >> README.md");
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;
  const auto styles = [&](const Env& env) {
    std::deque<ScopedEnv> scoped;
    for (const auto& [name, value] : env) scoped.emplace_back(name, value);
    const auto run = probe({"--styles", "--size", "60x10"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string colours;
    for (const auto& line : lines(run.out)) {
      if (line.starts_with("style ")) colours += line.substr(line.find(" fg=")) + "\n";
    }
    return colours;
  };
  const std::string none = styles({{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}});
  EXPECT_EQ(none.find('#'), std::string::npos) << none;
  EXPECT_EQ(none.find("idx("), std::string::npos) << none;
  EXPECT_EQ(none.find("ansi("), std::string::npos) << none;
  const std::string indexed =
      styles({{"NO_COLOR", std::nullopt}, {"COLORTERM", std::nullopt}, {"TERM", "xterm-256color"}});
  EXPECT_EQ(indexed.find('#'), std::string::npos) << indexed;
  EXPECT_NE(indexed.find("idx("), std::string::npos) << indexed;
  const std::string full = styles({{"NO_COLOR", std::nullopt}, {"COLORTERM", "truecolor"}});
  EXPECT_NE(full.find('#'), std::string::npos) << full;
}

TEST_F(RenderProbe, BytesHoldOnlyOurOwnSequences) {
  repo_.commit_file("README.md", "hello\n", "first");
  repo_.sh("touch \"$(printf 'x\\033]0;title\\007y')\"");
  const auto run = probe({"--bytes", "--styles", "--size", "40x8"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto out = lines(run.out);
  const std::string bytes = out.back();
  ASSERT_TRUE(bytes.starts_with("bytes "));
  EXPECT_NE(bytes.find("x\\xef\\xbf\\xbd]0;title\\xef\\xbf\\xbdy"), std::string::npos);
  // Every escape starts a sequence of ours: a cursor move, an SGR, an erase or the cursor's hiding.
  for (std::size_t at = bytes.find("\\x1b"); at != std::string::npos; at = bytes.find("\\x1b", at + 1)) {
    EXPECT_EQ(bytes.substr(at + 4, 1), "[") << bytes.substr(at, 12);
  }
  EXPECT_NE(run.out.find("style 0 0 "), std::string::npos);
}

// The Remotes tab and the Context summary from Git: a remote whose URL carries user info and a
// query shows only its redacted form, and the upstream line counts both sides.
TEST_F(RenderProbe, RemotesTabShowsRedactedUrlsAndTheUpstreamCounts) {
  GitRepo up("--bare");
  repo_.commit_file("a.txt", "a\n", "first");
  repo_.sh("git remote add up " + up.path().string() + " && git push -q -u up main");
  // One commit only the remote has, two only this branch has.
  repo_.sh("git commit -q --allow-empty -m theirs && git push -q up main && git reset -q --hard HEAD~1 && "
           "git commit -q --allow-empty -m one && git commit -q --allow-empty -m two");
  repo_.sh("git remote add origin 'https://u:p@h/o.git?tok=1'");
  const std::string tracking = repo_.git("rev-parse up/main").substr(0, 7);
  repo_.dir().write("script", "Context(2)\n");
  const auto run = probe({"--size", "100x30", "--script", (repo_.dir() / "script").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto out = lines(run.out);
  const auto has = [&](const std::string& text) {
    return std::ranges::any_of(out, [&](const std::string& row) { return row.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("\u25c6 origin  https://h/o.git")) << run.out;
  EXPECT_TRUE(has("\u25c6 up  " + up.path().string())) << run.out;
  EXPECT_TRUE(has("Upstream up/main  \u21912  \u21931  \u00b7 " + tracking)) << run.out;
  EXPECT_TRUE(has(" Remotes ")) << run.out;
  for (const std::string secret : {"u:p", "tok", "@h"}) EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
}

TEST_F(RenderProbe, SampleOverlays) {
  repo_.commit_file("a.txt", "1\n", "first");
  repo_.sh("echo x > a.txt && echo y > b.txt && git add b.txt && echo z > c.txt && git add c.txt && rm -f c.txt");
  const auto help = probe({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("sync-failed:KIND"), std::string::npos);
  EXPECT_EQ(probe({"--overlay", "nothing"}).exit_code, 2);

  const auto discard = probe({"--overlay", "confirm-discard"});
  ASSERT_EQ(discard.exit_code, 0) << discard.err;
  const auto d = lines(discard.out);
  EXPECT_NE(d[3].find(" Confirm destructive operation "), std::string::npos) << d[3];
  EXPECT_NE(d[5].find("Exact scope: 3 path(s)"), std::string::npos) << d[5];
  EXPECT_NE(d[7].find("  a.txt"), std::string::npos) << d[7];
  EXPECT_NE(d[11].find("y/Enter confirms"), std::string::npos) << d[11];

  const auto failed = probe({"--overlay", "mutation-failed:Command", "--at", "40,12"});
  ASSERT_EQ(failed.exit_code, 0) << failed.err;
  const auto f = lines(failed.out);
  std::string text;
  for (std::size_t y = 3; y < 22; ++y) text += f[y] + "\n";
  EXPECT_NE(text.find("Exit code: Some(128)"), std::string::npos) << text;
  EXPECT_NE(text.find("stderr:"), std::string::npos);
  EXPECT_NE(text.find("  first line "), std::string::npos);
  EXPECT_NE(text.find("  second line "), std::string::npos);
  EXPECT_TRUE(f.back().starts_with("at 40,12 hit=") && f.back().ends_with(" modal wheel=none")) << f.back();

  const auto timed = probe({"--overlay", "sync-failed:TimedOut", "--hits"});
  ASSERT_EQ(timed.exit_code, 0) << timed.err;
  EXPECT_EQ(timed.out.find("DialogCancel"), std::string::npos);
  const auto credentials = probe({"--overlay", "sync-failed:CredentialsRequired"});
  EXPECT_NE(credentials.out.find("I Credentials"), std::string::npos) << credentials.out;
  EXPECT_NE(credentials.out.find("Esc Close"), std::string::npos);
  const auto rejected = probe({"--overlay", "sync-failed:NonFastForward"});
  EXPECT_NE(rejected.out.find("F Force with lease"), std::string::npos) << rejected.out;

  const auto prompt = probe({"--overlay", "prompt:branch:feature", "--hits"});
  ASSERT_EQ(prompt.exit_code, 0) << prompt.err;
  EXPECT_NE(lines(prompt.out)[9].find("> feature_"), std::string::npos) << lines(prompt.out)[9];
  EXPECT_NE(prompt.out.find("layer=12 click=1 wheel=0 PromptConfirm"), std::string::npos);

  const auto three = probe({"--overlay", "remote-chooser:3", "--hits"});
  EXPECT_NE(lines(three.out)[8].find(" Choose remote to fetch "), std::string::npos) << three.out;
  EXPECT_NE(lines(three.out)[11].find("\u25b6 remote01"), std::string::npos) << three.out;
  // Twenty candidates with the selection below the first sixteen: the list scrolls to show it.
  const auto twenty = probe({"--overlay", "remote-chooser:20:18"});
  const auto t = lines(twenty.out);
  EXPECT_NE(t[1].find(" Choose remote to fetch "), std::string::npos) << twenty.out;
  EXPECT_NE(t[19].find("\u25b6 remote19"), std::string::npos) << twenty.out;
  EXPECT_NE(probe({"--overlay", "push-chooser:0"}).out.find("No destinations match the filter."),
            std::string::npos);
}

}  // namespace
}  // namespace ovix::test
