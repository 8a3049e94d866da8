/*
 * Writes a whole history as one fast-import stream, feeds it to Git and then brings the working
 * files up to date with main.
 */
#include "support/linear_history.hpp"

#include <string>

#include "support/process.hpp"

namespace ovix::test {

void make_linear_history(const GitRepo& repo, std::size_t count) {
  // Without a branch main this prints nothing, and `|| true` keeps the failed lookup from failing
  // the test.
  std::string tip = repo.sh("git rev-parse -q --verify main || true");
  while (!tip.empty() && tip.back() == '\n') tip.pop_back();
  std::string stream;
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string subject = "commit " + std::to_string(i);
    const std::string content = std::to_string(i) + "\n";
    stream += "commit refs/heads/main\n";
    stream += "committer Ovix Test <test@example.invalid> " + std::to_string(1700000000 + i) + " +0000\n";
    // The size must be the exact byte count: for i = 12 the subject "commit 12" takes 9 bytes and
    // the content "12\n" takes 3.
    stream += "data " + std::to_string(subject.size()) + "\n" + subject + "\n";
    // Later commits in the stream follow on from the branch by themselves; the first one must name
    // the existing tip.
    if (i == 1 && !tip.empty()) stream += "from " + tip + "\n";
    stream += "M 644 inline file.txt\ndata " + std::to_string(content.size()) + "\n" + content + "\n";
  }
  repo.dir().write(".git/linear-history.stream", stream);
  // The import changes no index or working files, hence the reset. It moves the branch that is
  // checked out, so that should be main.
  repo.sh("git fast-import --quiet < .git/linear-history.stream && rm .git/linear-history.stream && "
          "git reset -q --hard main");
}

}  // namespace ovix::test
