// Temporary packs left by a stopped fetch: only the fresh ones nobody holds open are removed.
#include "git/remote/abandoned_packs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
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
