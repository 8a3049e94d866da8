/*
 * Checks that replacing a file leaves either the old content or the complete new one, using real
 * files in a temporary folder. The function under test takes its temporary names from tmp_name
 * and, in several tests, its system calls from a LoggedCalls that forwards to the real ones. The
 * tests then compare the result, the folder's listing, mode bits and the logged order of calls. A
 * LoggedCalls fails at most once and its log only grows, so a fresh failure or log needs a new
 * one.
 */
#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ovix::platform {
namespace {

namespace fs = std::filesystem;

// The name depends on the attempt alone, not on the target: attempt 0 is ".f.tmp0" even when the
// file replaced is "real".
std::string tmp_name(unsigned attempt) { return ".f.tmp" + std::to_string(attempt); }

// The real calls, logged by name and file, with one chosen call made to fail and writes that can
// be cut short.
class LoggedCalls : public FileCalls {
 public:
  mutable std::vector<std::string> log;
  // Converting -1 gives the largest size_t, so by default std::min in write() cuts nothing.
  std::size_t write_limit = static_cast<std::size_t>(-1);
  std::string fail_call;  // the first call of this name fails with fail_errno
  int fail_errno = EIO;

  // Left out of the log, so a test can demand an empty log even if paths were looked up.
  int stat(const char* path, struct stat& info) const override { return FileCalls::stat(path, info); }
  int mkdir(const char* path, mode_t mode) const override {
    note("mkdir " + name(path));
    return fails("mkdir") ? -1 : FileCalls::mkdir(path, mode);
  }
  // Remembers the name behind each descriptor it hands out, because write, fchmod, fsync and close
  // get only the number. A number used again after close gets its new name here.
  int open(const char* path, int flags, mode_t mode) const override {
    note("open " + name(path));
    if (fails("open")) return -1;
    const int fd = FileCalls::open(path, flags, mode);
    if (fd >= 0) names_[fd] = name(path);
    // Only creating opens count, so opening the folder for its flush does not overwrite the
    // temporary file's flags.
    if (fd >= 0 && (flags & O_CREAT) != 0) create_flags = flags;
    return fd;
  }
  ssize_t write(int fd, const void* data, std::size_t size) const override {
    note("write " + names_[fd]);
    if (fails("write")) return -1;
    return FileCalls::write(fd, data, std::min(size, write_limit));
  }
  int fchmod(int fd, mode_t mode) const override {
    note("fchmod " + names_[fd]);
    return fails("fchmod") ? -1 : FileCalls::fchmod(fd, mode);
  }
  int fsync(int fd) const override {
    note("fsync " + names_[fd]);
    return fails("fsync") ? -1 : FileCalls::fsync(fd);
  }
  int close(int fd) const override {
    note("close " + names_[fd]);
    const int result = FileCalls::close(fd);  // a failing close still releases the descriptor
    // Asked only after the real close, so the errno that fails() sets is still there when the
    // caller looks.
    return fails("close") ? -1 : result;
  }
  int rename(const char* from, const char* to) const override {
    note("rename " + name(from) + " " + name(to));
    return fails("rename") ? -1 : FileCalls::rename(from, to);
  }
  int unlink(const char* path) const override {
    note("unlink " + name(path));
    return FileCalls::unlink(path);
  }

  mutable int create_flags = 0;

 private:
  static std::string name(const char* path) { return fs::path(path).filename().string(); }
  void note(std::string entry) const { log.push_back(std::move(entry)); }
  // Fires on the first matching call only, so cleanup after it reaches the real calls. It sets
  // errno as a failing system call would, and the overrides return -1 right after.
  bool fails(const std::string& call) const {
    if (failed_ || call != fail_call) return false;
    failed_ = true;
    errno = fail_errno;
    return true;
  }
  mutable bool failed_ = false;
  mutable std::map<int, std::string> names_;
};

// Follows links. The mask keeps the permission, setuid, setgid and sticky bits and drops the file
// type. If stat fails, the zeroed info gives mode 0.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sorted because directory iteration has no fixed order. Dot files are listed too, so a leftover
// temporary file shows.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicFile, WritesFlushesRenamesThenFlushesTheFolder) {
  test::TempDir dir;
  dir.write("f", "old");
  LoggedCalls calls;
  calls.write_limit = 3;  // every write is cut short
  ASSERT_TRUE(replace_file_atomically(dir / "f", "new content", tmp_name, calls));
  EXPECT_EQ(dir.read("f"), "new content");
  EXPECT_EQ(calls.create_flags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW);
  const std::string folder = dir.path().filename().string();
  // The 11 bytes of "new content" go out as 3 + 3 + 3 + 2, hence four writes. The flush comes
  // before the rename so that the name f cannot reach content not yet on disk, and the folder is
  // flushed last because the rename itself is a change to the folder.
  EXPECT_EQ(calls.log, (std::vector<std::string>{
                           "open .f.tmp0", "fchmod .f.tmp0", "write .f.tmp0", "write .f.tmp0", "write .f.tmp0",
                           "write .f.tmp0", "fsync .f.tmp0", "close .f.tmp0", "rename .f.tmp0 f", "open " + folder,
                           "fsync " + folder, "close " + folder}));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"f"});
}

TEST(AtomicFile, KeepsPermissionBitsAndMakesNewFilesPrivate) {
  test::TempDir dir;
  for (mode_t mode : {mode_t{0600}, mode_t{0644}, mode_t{0640}}) {
    dir.write("f", "old");
    fs::permissions(dir / "f", static_cast<fs::perms>(mode));
    ASSERT_TRUE(replace_file_atomically(dir / "f", "x", tmp_name));
    EXPECT_EQ(mode_of(dir / "f"), mode);
  }
  // With no earlier file to take the mode from, the result is readable and writable by the owner
  // only.
  ASSERT_TRUE(replace_file_atomically(dir / "new", "x", tmp_name));
  EXPECT_EQ(mode_of(dir / "new"), 0600u);
}

TEST(AtomicFile, CreatesMissingFoldersPrivately) {
  test::TempDir dir;
  ASSERT_TRUE(replace_file_atomically(dir / "a/b/f", "x", tmp_name));
  EXPECT_EQ(dir.read("a/b/f"), "x");
  EXPECT_EQ(mode_of(dir / "a"), 0700u);
  EXPECT_EQ(mode_of(dir / "a/b"), 0700u);

  dir.write("file", "");
  auto blocked = replace_file_atomically(dir / "file/f", "x", tmp_name);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().code, ENOTDIR);
}

TEST(AtomicFile, SkipsTakenTemporaryNamesAndLeavesThemAlone) {
  test::TempDir dir;
  dir.write(".f.tmp0", "stale");
  dir.write(".f.tmp1", "stale");
  LoggedCalls calls;
  ASSERT_TRUE(replace_file_atomically(dir / "f", "x", tmp_name, calls));
  EXPECT_EQ(calls.log[0], "open .f.tmp0");
  EXPECT_EQ(calls.log[1], "open .f.tmp1");
  EXPECT_EQ(calls.log[2], "open .f.tmp2");
  EXPECT_EQ(dir.read(".f.tmp0"), "stale");
  EXPECT_EQ(dir.read(".f.tmp1"), "stale");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{".f.tmp0", ".f.tmp1", "f"}));

  // A link at a temporary name is taken too: it is neither followed nor reused.
  fs::create_symlink(dir / "elsewhere", dir / ".g.tmp0");
  ASSERT_TRUE(replace_file_atomically(dir / "g", "y", [](unsigned n) { return ".g.tmp" + std::to_string(n); }));
  // The link's target does not exist, so an open that followed the link with O_CREAT would have
  // created it.
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_EQ(dir.read("g"), "y");
}

TEST(AtomicFile, EveryNameTakenIsItsOwnFailure) {
  test::TempDir dir;
  dir.write("f", "old");
  // Takes every name from attempt 0 to kTemporaryAttempts - 1, leaving none to create.
  for (unsigned n = 0; n < kTemporaryAttempts; ++n) dir.write(tmp_name(n), "");
  auto result = replace_file_atomically(dir / "f", "x", tmp_name);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ReplaceFailure::NoTemporaryName);
  EXPECT_EQ(dir.read("f"), "old");
}

TEST(AtomicFile, AFailedStepKeepsTheTargetAndRemovesTheTemporaryFile) {
  // The failure hits the first call of that name, which for fsync and close is the temporary
  // file's, not the folder's.
  for (const std::string step : {"fchmod", "write", "fsync", "close", "rename"}) {
    test::TempDir dir;
    dir.write("f", "old");
    LoggedCalls calls;
    calls.fail_call = step;
    calls.fail_errno = ENOSPC;
    auto result = replace_file_atomically(dir / "f", "new", tmp_name, calls);
    ASSERT_FALSE(result) << step;
    EXPECT_EQ(result.error().kind, ReplaceFailure::Io);
    EXPECT_EQ(result.error().code, ENOSPC) << step;
    EXPECT_EQ(dir.read("f"), "old") << step;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"f"}) << step;
    EXPECT_EQ(calls.log.back(), "unlink .f.tmp0") << step;
  }
}

TEST(AtomicFile, ARealRenameFailureLeavesNoTemporaryFile) {
  test::TempDir dir;
  // rename() cannot put a regular file over a directory, so this failure comes from the system and
  // not from LoggedCalls.
  fs::create_directory(dir / "f");
  dir.write("f/inside", "kept");
  auto result = replace_file_atomically(dir / "f", "new", tmp_name);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, EISDIR);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"f"});
  EXPECT_EQ(dir.read("f/inside"), "kept");
}

TEST(AtomicFile, ThroughALinkTheFileItNamesIsReplacedInItsOwnFolder) {
  // Each case links "home/f" to a file "real" under "dots", directly or through another link.
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // where, what it says
  } cases[] = {
      {"absolute", {{"home/f", "@/dots/real"}}},
      {"relative", {{"home/f", "../dots/real"}}},
      {"chain", {{"home/f", "../dots/hop"}, {"dots/hop", "real"}}},
      {"through a linked folder", {{"home/f", "../d/real"}, {"d", "dots"}}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    dir.write("dots/real", "old");
    fs::create_directory(dir / "home");
    fs::permissions(dir / "dots/real", static_cast<fs::perms>(0640));
    for (const auto& [where, what] : c.links) {
      // The temporary folder's path is known only at run time, so a leading '@' stands for it:
      // "@/dots/real" becomes that path plus "/dots/real". Other texts are relative to the folder
      // holding the link.
      const std::string text = what.starts_with('@') ? (dir.path().string() + what.substr(1)) : what;
      fs::create_symlink(text, dir / where);
    }
    LoggedCalls calls;
    ASSERT_TRUE(replace_file_atomically(dir / "home/f", "new", tmp_name, calls)) << c.name;
    // Renaming onto home/f itself would have put a regular file in the link's place.
    EXPECT_TRUE(fs::is_symlink(dir / "home/f")) << c.name;
    EXPECT_EQ(dir.read("dots/real"), "new") << c.name;
    EXPECT_EQ(mode_of(dir / "dots/real"), 0640u) << c.name;
    EXPECT_EQ(entries(dir / "home"), std::vector<std::string>{"f"}) << c.name;
    EXPECT_TRUE(std::find(calls.log.begin(), calls.log.end(), "rename .f.tmp0 real") != calls.log.end()) << c.name;
    const auto left = entries(dir / "dots");
    // Only the prefix is checked, because the chain case also leaves its link "hop" here.
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const auto& e) { return e.starts_with(".f.tmp"); }))
        << c.name;
  }
}

TEST(AtomicFile, ALinkThatLeadsNowhereIsRefusedBeforeAnythingIsWritten) {
  test::TempDir dir;
  fs::create_directory(dir / "dots");
  fs::create_symlink("dots/gone", dir / "dangling");
  fs::create_symlink("dots/hop", dir / "to-dangling");
  fs::create_symlink("gone", dir / "dots/hop");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  fs::create_symlink("dots/sub/f", dir / "missing-folder");
  const auto before = entries(dir.path());
  struct Case {
    std::string link;
    ReplaceFailure kind;
    int code;
    // Where the chain of links ends; empty for a loop, which has no end.
    fs::path missing;
  } cases[] = {
      {"dangling", ReplaceFailure::DanglingLink, ENOENT, dir / "dots/gone"},
      {"to-dangling", ReplaceFailure::DanglingLink, ENOENT, dir / "dots/gone"},
      {"missing-folder", ReplaceFailure::DanglingLink, ENOENT, dir / "dots/sub/f"},
      {"loop-a", ReplaceFailure::Io, ELOOP, {}},
  };
  for (const auto& c : cases) {
    LoggedCalls calls;
    auto result = replace_file_atomically(dir / c.link, "new", tmp_name, calls);
    ASSERT_FALSE(result) << c.link;
    EXPECT_EQ(result.error().kind, c.kind) << c.link;
    EXPECT_EQ(result.error().code, c.code) << c.link;
    EXPECT_EQ(result.error().missing, c.missing) << c.link;
    // No mkdir, open or unlink happened; stat calls would not show here.
    EXPECT_EQ(calls.log, std::vector<std::string>{}) << c.link;
  }
  EXPECT_EQ(entries(dir.path()), before);
  EXPECT_EQ(entries(dir / "dots"), std::vector<std::string>{"hop"});
}

TEST(AtomicFile, ATargetWithoutFolderGoesToTheCurrentFolder) {
  test::TempDir dir;
  const auto previous = fs::current_path();
  fs::current_path(dir.path());
  const auto result = replace_file_atomically("plain", "x", tmp_name);
  // The working folder belongs to the whole process, so it is restored before ASSERT_TRUE, which
  // returns from the test on failure.
  fs::current_path(previous);
  ASSERT_TRUE(result);
  EXPECT_EQ(dir.read("plain"), "x");
}

}  // namespace
}  // namespace ovix::platform
