// Temporary packs left by a stopped fetch: only the fresh ones nobody holds open, or may hold
// without it showing, are removed.
#include "git/remote/abandoned_packs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/environment.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
#include "support/temp_dir.hpp"
#include "tasks/sync_job.hpp"

namespace ovix::git::remote {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void write(const fs::path& file) { std::ofstream(file) << "PACK"; }

TEST(AbandonedPacks, OnlyFreshUnheldTemporaryFilesGo) {
  test::TempDir dir;
  const fs::path pack = dir / "pack";
  fs::create_directories(pack / "tmp_folder");
  write(pack / "tmp_pack_old");
  fs::last_write_time(pack / "tmp_pack_old", fs::file_time_type::clock::now() - 1h);
  const auto since = fs::file_time_type::clock::now() - 1s;
  for (const char* name : {"tmp_pack_new", "tmp_idx_new", "tmp_pack_ours", "tmp_pack_theirs", "pack-1.pack"}) {
    write(pack / name);
  }
  // Still being written: by this process, and by another one.
  const int ours = ::open((pack / "tmp_pack_ours").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ours, 0);
  platform::SpawnRequest holder;
  holder.executable = "/bin/sh";
  holder.argv = {"sh", "-c", "exec 3< tmp_pack_theirs; echo held > ../held; exec sleep 60"};
  for (std::string_view e : platform::current_environment()) holder.environment.emplace_back(e);
  holder.argv[2] = "cd '" + pack.string() + "' && " + holder.argv[2];
  auto theirs = platform::ChildProcess::spawn(holder);
  ASSERT_TRUE(theirs);
  ASSERT_TRUE(test::wait_for_line(dir / "held"));

  remove_abandoned_packs(pack, since);
  EXPECT_EQ(names_in(pack), (std::vector<std::string>{"pack-1.pack", "tmp_folder", "tmp_pack_old", "tmp_pack_ours",
                                                      "tmp_pack_theirs"}));
  ::close(ours);
}

// What the kernel and /proc say, put in their place.
class Holders final : public platform::FileHolders {
 public:
  std::optional<bool> kernel;  // the answer for every file
  std::optional<std::vector<int>> listing;
  std::map<int, platform::ProcessView> views;

  std::optional<bool> opened_elsewhere(const platform::OpenFile&) const override { return kernel; }
  std::optional<std::vector<int>> processes() const override { return listing; }
  platform::ProcessView process(int pid) const override {
    auto found = views.find(pid);
    return found == views.end() ? platform::ProcessView{} : found->second;
  }
};

// What the sweep makes of each kind of process it comes across, for a fresh temporary pack that
// the kernel cannot answer for (another user's) and no descriptor it can read refers to, unless
// the case says so. A process whose descriptors it may not read (another user's, say) could be
// the Git still writing the pack: the pack stays when that process runs under the pack's owner,
// or under users that could not be found out either. Where the kernel answers, that is the answer.
TEST(AbandonedPacks, AProcessThatCannotBeInspectedKeepsThePacksItCouldBeWriting) {
  using Kind = platform::ProcessView::Kind;
  struct Case {
    std::string what;
    std::function<void(Holders&, const platform::FileKey&)> make;
    bool kept;
  };
  const Case cases[] = {
      {"a process holding it",
       [](Holders& p, const platform::FileKey& pack) {
         p.views[7] = {Kind::Listed, {platform::FileKey{pack.device, pack.inode + 1, pack.owner}, pack}, {}};
       },
       true},
      {"processes holding other files",
       [](Holders& p, const platform::FileKey& pack) {
         p.views[7] = {Kind::Listed, {platform::FileKey{pack.device, pack.inode + 1, pack.owner}}, {}};
       },
       false},
      {"a process that ended while it was looked at",
       [](Holders& p, const platform::FileKey&) {
         p.views[7] = {Kind::Ended, {}, {}};
       },
       false},
      {"a hidden process of the pack's owner",
       [](Holders& p, const platform::FileKey& pack) {
         p.views[7] = {Kind::Hidden, {}, {pack.owner + 1, pack.owner, pack.owner + 1, pack.owner + 1}};
       },
       true},
      {"hidden processes of other users only",
       [](Holders& p, const platform::FileKey& pack) {
         p.views[7] = {Kind::Hidden, {}, {pack.owner + 1, pack.owner + 1, pack.owner + 1, pack.owner + 1}};
         p.views[8] = {Kind::Hidden, {}, {pack.owner + 2, pack.owner + 2, pack.owner + 2, pack.owner + 2}};
       },
       false},
      {"a hidden process whose users are unknown",
       [](Holders& p, const platform::FileKey&) {
         p.views[7] = {Kind::Hidden, {}, {}};
       },
       true},
      {"no complete listing of the processes", [](Holders& p, const platform::FileKey&) { p.listing.reset(); }, true},
      {"the kernel says someone else has it open", [](Holders& p, const platform::FileKey&) { p.kernel = true; }, true},
      {"the kernel says nobody else has it, whatever is hidden",
       [](Holders& p, const platform::FileKey&) {
         p.kernel = false;
         p.listing.reset();
         p.views[7] = {Kind::Hidden, {}, {}};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto since = fs::file_time_type::clock::now() - 1s;
    write(dir / "tmp_pack_x");
    struct stat facts {};
    ASSERT_EQ(::stat((dir / "tmp_pack_x").c_str(), &facts), 0);
    const platform::FileKey pack{facts.st_dev, facts.st_ino, facts.st_uid};
    Holders holders;
    holders.listing = std::vector<int>{1, 7, 8};
    holders.views[1] = {Kind::Listed, {}, {}};
    c.make(holders, pack);

    remove_abandoned_packs(dir.path(), since, {}, holders);
    EXPECT_EQ(fs::exists(dir / "tmp_pack_x"), c.kept);
  }
}

// The same through the real kernel and /proc, for a sweep run by another user than the one whose
// Git is still writing its pack (root's, here: run as root, the test sweeps from a child that
// became nobody). The kernel answers for the user's own file only, and every process of root is
// hidden from that user: root's pack stays, while the user's own abandoned pack goes.
TEST(AbandonedPacks, TheSweepOfAnotherUserLeavesAPackItCannotSeeBeingWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a sweep as another user";
  constexpr uid_t kNobody = 65534;
  test::TempDir dir;
  const fs::path pack = dir / "pack";
  fs::create_directories(pack);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(pack, fs::perms::all);
  const auto since = fs::file_time_type::clock::now() - 1s;
  write(pack / "tmp_pack_root");
  const int writing = ::open((pack / "tmp_pack_root").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(writing, 0);

  const pid_t child = ::fork();
  if (child == 0) {
    ::close(writing);  // only root's process writes it, not this one
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    std::ofstream(pack / "tmp_pack_nobody") << "PACK";
    if (!fs::exists(pack / "tmp_pack_nobody")) ::_exit(3);
    remove_abandoned_packs(pack, since);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(writing);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(names_in(pack), std::vector<std::string>{"tmp_pack_root"});
}

// Against real Git: the pack folder is the one Git names, also from a subfolder of the worktree.
TEST(AbandonedPacks, TheRepositorysPackFolderIsFound) {
  test::GitRepo repo;
  repo.commit_file("sub/a.txt", "a\n", "init");
  const fs::path pack = repo.path() / ".git" / "objects" / "pack";
  const auto since = fs::file_time_type::clock::now() - 1s;
  fs::create_directories(pack);
  write(pack / "tmp_pack_left");
  remove_abandoned_packs_of(repo.path() / "sub", tasks::sync_git_settings(), since);
  EXPECT_EQ(test::temporary_packs(repo), std::vector<std::string>{});
}

// The tear-down sweeps the folder of every receive not settled (its Git was ended before the job
// swept), waiting for a holder that is about to close its file, and then forgets them all.
TEST(AbandonedPacks, TheTearDownSweepsTheReceivesLeftUnswept) {
  test::GitRepo left;
  test::GitRepo settled;
  test::GitRepo closing;
  const auto since = fs::file_time_type::clock::now() - 1s;
  const auto pack_of = [](const test::GitRepo& repo) { return repo.path() / ".git" / "objects" / "pack"; };
  for (const auto* repo : {&left, &settled, &closing}) {
    fs::create_directories(pack_of(*repo));
    write(pack_of(*repo) / "tmp_pack_x");
  }
  platform::SpawnRequest holder;
  holder.executable = "/bin/sh";
  holder.argv = {"sh", "-c",
                 "cd '" + pack_of(closing).string() + "' && exec 3< tmp_pack_x && echo held > ../held && sleep 0.3"};
  for (std::string_view e : platform::current_environment()) holder.environment.emplace_back(e);
  auto closes = platform::ChildProcess::spawn(holder);
  ASSERT_TRUE(closes);
  ASSERT_TRUE(test::wait_for_line(pack_of(closing).parent_path() / "held"));

  { Receive unswept(left.path(), since); }
  {
    Receive done(settled.path(), since);
    done.settle();
  }
  std::optional<Receive> running(std::in_place, closing.path(), since);
  remove_packs_of_stopped_receives(tasks::sync_git_settings(), 30s);
  EXPECT_EQ(test::temporary_packs(left), std::vector<std::string>{});
  EXPECT_EQ(test::temporary_packs(settled), std::vector<std::string>{"tmp_pack_x"});
  EXPECT_EQ(test::temporary_packs(closing), std::vector<std::string>{});
  running.reset();

  // Swept once: a later file of the same repository is left alone.
  write(pack_of(left) / "tmp_pack_y");
  remove_packs_of_stopped_receives(tasks::sync_git_settings(), 30s);
  EXPECT_EQ(test::temporary_packs(left), std::vector<std::string>{"tmp_pack_y"});
  (void)closes->wait();
}

}  // namespace
}  // namespace ovix::git::remote
