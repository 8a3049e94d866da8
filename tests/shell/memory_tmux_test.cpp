// The real ovix in tmux holding a large untracked folder: refreshing it again and again keeps
// the memory of one load, not of every load before it, and the load's large arrays ask for huge
// pages in this build as in every other.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/smaps.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using test::GitPids;
using test::TmuxSession;

// The peak resident size of process `pid` in KiB (VmHWM), or -1 when it cannot be read.
long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      std::istringstream fields(line.substr(6));
      long kib = -1;
      fields >> kib;
      return kib;
    }
  }
  return -1;
}

// The size of the mappings of process `pid` advised for huge pages, in KiB.
long huge_page_mappings_kib(pid_t pid) {
  long kib = 0;
  for (const auto& mapping : test::mappings(pid)) {
    if (mapping.advised_huge()) kib += static_cast<long>((mapping.end - mapping.start) / 1024);
  }
  return kib;
}

// `r`, then the load it starts and the folder's preview after it, all done.
bool refreshed(const TmuxSession& t, const GitPids& git) {
  const std::size_t before = git.started().size();
  t.send_keys({"r"});
  return t.wait_until([&] { return git.started().size() > before; }) && test::wait_for_git_to_settle(git) &&
         t.wait_for_screen(" Changes · main ") && t.wait_for_screen("No differences for this target");
}

// 20,000 untracked files in one folder, two levels down: the first row is that folder and its
// preview has nothing to show. Each refresh builds a new status, tree and preview; the ones
// before must go, so five refreshes leave the peak near the first load's.
TEST(MemoryInTmux, RefreshingALargeUntrackedFolderKeepsThePeakOfOneLoad) {
  test::GitRepo repo("-b main");
  repo.commit_file("README", "hello\n", "init");
  repo.sh(
      "python3 -c \"import os\n"
      "for i in range(20000):\n"
      "    d = 'u/%02d/%02d' % (i // 10000, i // 100 % 100)\n"
      "    os.makedirs(d, exist_ok=True)\n"
      "    open('%s/f%06d.txt' % (d, i), 'w').write('%d\\\\n' % i)\"");
  GitPids git;
  // Freed memory goes back to the allocator at once, as it does without the address sanitizer.
  auto options = test::options_at(repo.path(), git);
  options.environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("u/")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_screen("No differences for this target")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  const pid_t pid = t.pid();
  const long first = peak_resident_kib(pid);
  ASSERT_GT(first, 0);
  // The status map's 20,000 entries are one array in huge pages.
  const long huge = huge_page_mappings_kib(pid);
  if (test::huge_pages_available()) {
    EXPECT_GE(huge, 2048);
  }

  for (int refresh = 1; refresh <= 5; ++refresh) {
    ASSERT_TRUE(refreshed(t, git)) << "refresh " << refresh << "\n" << t.screen();
    const long peak = peak_resident_kib(pid);
    // One load's worth of room: while a new status is read the old one is still shown.
    EXPECT_LE(peak, first + first / 2) << "refresh " << refresh << ": " << peak << " KiB after " << first << " KiB";
    // The arrays of the loads before are unmapped once they are let go.
    EXPECT_TRUE(t.wait_until([&] { return huge_page_mappings_kib(pid) <= huge; }))
        << "refresh " << refresh << ": " << huge_page_mappings_kib(pid) << " KiB after " << huge << " KiB";
  }
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
