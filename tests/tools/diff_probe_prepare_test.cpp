// The diff preparation job through the diff probe over real repositories: which of the three
// caches answer across runs sharing one set of caches, and the failure texts and kinds of the job.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"

namespace ovix::test {
namespace {

Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), tool("ovix-diff-probe").string());
  return capture(args);
}

// The three hit flags of each run, as "false true true" lines.
std::vector<std::string> hits_of(const std::string& out) {
  static const std::regex kRun(
      "^files=\\d+ rows=\\d+ diff_cache_hit=(\\w+) syntax_cache_hit=(\\w+) presentation_cache_hit=(\\w+) "
      "acquisition_us=\\d+ syntax_us=\\d+ presentation_us=\\d+ total_us=\\d+$");
  std::vector<std::string> hits;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, kRun)) return {"unexpected line: " + line};
    hits.push_back(match[1].str() + " " + match[2].str() + " " + match[3].str());
  }
  return hits;
}

class DiffProbePrepare : public ::testing::Test {
 protected:
  DiffProbePrepare() {
    repo.commit_file("a.txt", "one\ntwo\nthree\n", "base");
    repo.sh("printf 'one\\n2\\nthree\\n' > a.txt");
  }
  std::string root() const { return repo.path().string(); }
  GitRepo repo;
  TempDir fakes;
};

TEST_F(DiffProbePrepare, StagesHitTheirCachesAcrossRuns) {
  auto run = probe({"prepare", root(), "--options", "unified,patch", "--options", "intraline,patch", "--options",
                    "unified,patch", "--", "a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_EQ(hits_of(run.out), (std::vector<std::string>{"false false false", "true true false", "true true true"}));
  EXPECT_NE(run.out.find("files=1 rows=6 "), std::string::npos) << run.out;

  // A new context generation is a reloaded repository: nothing is reused.
  run = probe({"prepare", root(), "--options", "unified,patch", "--options", "unified,patch,2", "--", "a.txt"});
  EXPECT_EQ(hits_of(run.out), (std::vector<std::string>{"false false false", "false false false"}));
  // Whole-file scope builds other rows from the same prepared diff.
  run = probe({"prepare", root(), "--options", "unified,patch", "--options", "unified,whole-file", "--", "a.txt"});
  EXPECT_EQ(hits_of(run.out), (std::vector<std::string>{"false false false", "true true false"}));
  EXPECT_EQ(probe({"prepare", root(), "--options", "sideways,patch"}).exit_code, 2);
}

TEST_F(DiffProbePrepare, FailuresCarryTheirTextAndKind) {
  struct Case {
    const char* name;
    std::string fake_body;  // shell run for the fake's arguments "$@"
    std::vector<std::string> extra;
    std::string expected;
  };
  const std::string for_each = "for a in \"$@\"; do\n";
  const std::vector<Case> cases = {
      {"broken-hunk",
       for_each + "  if [ \"$a\" = diff ]; then printf 'diff --git a/a.txt b/a.txt\\n--- a/a.txt\\n+++ b/a.txt\\n"
                  "@@ broken\\n'; exit 0; fi\ndone\nexec git \"$@\"\n",
       {},
       "failed kind=InvalidData |Git returned a malformed patch: malformed hunk header|\n"},
      // The cancellation must come while the held diff runs, not during the Git runs before it,
      // which take longer than a blink on a loaded machine.
      {"sleeping-diff", for_each + "  if [ \"$a\" = diff ]; then exec sleep 30; fi\ndone\nexec git \"$@\"\n",
       {"--cancel-after-ms", "3000"}, "failed kind=Cancelled |Git command was cancelled|\n"},
      {"changing-cat-file",
       for_each + "  if [ \"$a\" = cat-file ]; then printf 'changed\\n' >> \"$3/a.txt\"; fi\ndone\nexec git \"$@\"\n",
       {},
       "failed kind=Command |repository changed while the exact diff was being acquired|\n"},
  };
  for (const Case& c : cases) {
    const auto fake = write_script(fakes, c.name, c.fake_body);
    std::vector<std::string> args = {"prepare", root(), "--program", fake.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.insert(args.end(), {"--", "a.txt"});
    const auto run = probe(args);
    EXPECT_EQ(run.out, c.expected) << c.name << ": " << run.err;
    EXPECT_EQ(run.exit_code, 1) << c.name;
  }
}

}  // namespace
}  // namespace ovix::test
