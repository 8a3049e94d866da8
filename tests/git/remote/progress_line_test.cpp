#include "git/remote/progress_line.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "git/command/runner.hpp"
#include "git/remote/progress_line_splitter.hpp"
#include "support/git_repo.hpp"

namespace ovix::git::remote {
namespace {

using namespace std::string_literals;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A value as its status text plus its fields, or "-" for no value.
std::string shown(const std::optional<GitProgress>& p) {
  if (!p) return "-";
  auto n = [](const auto& v) { return v ? std::to_string(*v) : std::string("-"); };
  return sync_progress_text(SyncProgress{SyncProgress::Reported{*p}}) + " | " + p->phase + " " + n(p->percent) + " " +
         n(p->current) + "/" + n(p->total);
}

TEST(ParseProgressLine, PhasePercentAndCounts) {
  const std::string long_phase(100, 'p');
  struct Case {
    std::string line;
    std::string value;
  } cases[] = {
      {"remote: Counting objects: 100% (3/3), done.", "Counting objects 100% (3/3) | Counting objects 100 3/3"},
      {"Receiving objects:  45% (450/1000), 1.00 MiB | 512.00 KiB/s",
       "Receiving objects 45% (450/1000) | Receiving objects 45 450/1000"},
      {"remote: Enumerating objects: 5, done.", "-"},
      {"Compressing objects: 50%", "Compressing objects 50% | Compressing objects 50 -/-"},
      {"Receiving objects: (5/10)", "Receiving objects | Receiving objects - 5/10"},
      {"Resolving deltas: 101% (2/4)", "Resolving deltas | Resolving deltas - 2/4"},
      {"Resolving deltas: 101%", "-"},
      {"Resolving deltas: 99999999999999999999999% (1/2)", "Resolving deltas | Resolving deltas - 1/2"},
      {"Phase: 7 %", "-"},  // no digit right before the "%"
      {"Phase: 1% 2% (3/4)", "Phase 1% (3/4) | Phase 1 3/4"},
      {"Phase: 0% ( +7 / 8 )", "Phase 0% (7/8) | Phase 0 7/8"},
      {"Phase: 0% (18446744073709551615/18446744073709551616)", "Phase 0% | Phase 0 -/-"},
      {"Phase: 0% (/8)", "Phase 0% | Phase 0 -/-"},
      {"Phase: 0% )(1/2)", "Phase 0% | Phase 0 -/-"},  // the first ")" comes before the "("
      {"Phase: 0% (1-2)", "Phase 0% | Phase 0 -/-"},
      {"  remote:   Writing objects: 10%  ", "Writing objects 10% | Writing objects 10 -/-"},
      {"remote: remote: x: 5%", "remote 5% | remote 5 -/-"},  // only one prefix goes
      {"Remote: x: 5%", "Remote 5% | Remote 5 -/-"},
      {"remote: 5%", "-"},   // no colon left after the prefix
      {"remote:", "-"},      // too short for the prefix, and no phase
      {": 50% (1/2)", "-"},  // an empty phase
      {"no colon 50%", "-"},
      {"Ph\xffse: 5%", "Ph\xef\xbf\xbdse 5% | Ph\xef\xbf\xbdse 5 -/-"},
      {long_phase + ": 5%", std::string(80, 'p') + " 5% | " + std::string(80, 'p') + " 5 -/-"},
      // The cut counts scalar values, not bytes.
      {repeat("\xc3\xa9", 100) + ": 1%", repeat("\xc3\xa9", 80) + " 1% | " + repeat("\xc3\xa9", 80) + " 1 -/-"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(parse_progress_line(c.line)), c.value) << c.line;
}

// Feeds `chunks` to one splitter, then finishes it; the texts reported, in order.
std::vector<std::string> split(const std::vector<std::string>& chunks) {
  ProgressLineSplitter splitter;
  std::vector<std::string> reports;
  const ProgressReporter reporter = [&](const SyncProgress& p) { reports.push_back(sync_progress_text(p)); };
  for (const auto& chunk : chunks) progress_line_splitter(splitter, chunk, reporter);
  splitter.finish(reporter);
  return reports;
}

TEST(ProgressLineSplitter, ReportsEachNewValueOnce) {
  const std::string padding(4096 - 14, ' ');
  struct Case {
    std::string what;
    std::vector<std::string> chunks;
    std::vector<std::string> reports;
  } cases[] = {
      {"CR LF ends one line", {"Phase: 1%\r\nPhase: 2%\r\n"}, {"Phase 1%", "Phase 2%"}},
      {"a repeat is dropped, the same line after another is not",
       {"Phase: 1%\rPhase: 1%\rPhase: 2%\rPhase: 1%\n"},
       {"Phase 1%", "Phase 2%", "Phase 1%"}},
      {"lines that are not progress are ignored and do not reset the last value",
       {"Phase: 1%\nFrom ../b\nPhase: 1%\n"},
       {"Phase 1%"}},
      {"a line split across chunks is parsed once",
       {"Recei", "ving objects:  4", "5% (450/1000)\r"},
       {"Receiving objects 45% (450/1000)"}},
      {"finish reports an unterminated last line", {"Phase: 1%\n", "Phase: 2%"}, {"Phase 1%", "Phase 2%"}},
      {"finish drops an unterminated repeat", {"Phase: 1%\n", "Phase: 1%"}, {"Phase 1%"}},
      // 5000 bytes: the percent sits past byte 4096 and is lost; the counts inside are kept.
      {"an over-long line is parsed from its first 4096 bytes",
       {"Phase: (1/2)" + padding + "75%" + std::string(5000 - 12 - padding.size() - 3, 'x') + "\nPhase: 3%\n"},
       {"Phase", "Phase 3%"}},
      {"a line just within the limit keeps its end", {"Phase: (1/2)" + padding + "7%\n"}, {"Phase 7% (1/2)"}},
      {"nothing at all", {"", "\r\n\r\n"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.chunks), c.reports) << c.what;
}

TEST(ProgressLineSplitter, FollowsARealFetch) {
  test::GitRepo remote("--bare");
  test::GitRepo source;
  for (int i = 0; i < 5; ++i)
    source.commit_file("f" + std::to_string(i), std::to_string(i) + "\n", "c" + std::to_string(i));
  source.sh("git push -q " + remote.path().string() + " main");
  test::GitRepo repo;
  repo.sh("git remote add origin " + remote.path().string());

  ProgressLineSplitter splitter;
  std::vector<SyncProgress> reports;
  const ProgressReporter reporter = [&](const SyncProgress& p) { reports.push_back(p); };
  platform::CancelToken cancel;
  const GitSettings settings{"git", std::chrono::seconds(30), 2 << 20, 64 << 10};
  auto output =
      run_with_progress(settings, GitCommand::make(repo.path(), {"fetch", "--progress", "--", "origin"}).as(GitAccess::Synchronisation), cancel,
                        [&](std::string_view chunk) { progress_line_splitter(splitter, chunk, reporter); });
  splitter.finish(reporter);
  ASSERT_TRUE(output) << output.error().display();

  // Git pads the line with blanks and ends it with a carriage return.
  std::smatch match;
  const std::string& err = output->stderr_bytes;
  ASSERT_TRUE(std::regex_search(err, match, std::regex(R"(remote: Counting objects: 100% \((\d+)/(\d+)\) +\r)")))
      << err;
  const std::string counted = "Counting objects 100% (" + match[1].str() + "/" + match[2].str() + ")";

  std::vector<std::string> texts;
  for (const auto& p : reports) texts.push_back(sync_progress_text(p));
  EXPECT_NE(std::find(texts.begin(), texts.end(), counted), texts.end()) << testing::PrintToString(texts);
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_NE(reports[i], reports[i - 1]) << texts[i];
  // In Git's order: every counting value comes before the first compressing one, percents rising.
  std::vector<int> counting;
  std::size_t first_compressing = texts.size();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto& progress = std::get<SyncProgress::Reported>(reports[i].value).progress;
    if (progress.phase == "Counting objects") {
      EXPECT_LT(i, first_compressing);
      counting.push_back(progress.percent.value_or(0));
    } else if (progress.phase == "Compressing objects" && first_compressing == texts.size()) {
      first_compressing = i;
    }
  }
  EXPECT_TRUE(std::is_sorted(counting.begin(), counting.end())) << testing::PrintToString(texts);
}

}  // namespace
}  // namespace ovix::git::remote
