/*
 * Checks three ways of reading on real files of different types in a temporary folder. read_file
 * takes the whole content, read_regular_file stops at a size limit and follows links, and
 * open_regular_nofollow only opens and refuses links. The last two sort what they refuse into
 * kinds, so the tests compare the kind and, where there is one, the errno.
 */
#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace ovix::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileRead, ReadsWholeFilesAndReportsErrno) {
  test::TempDir dir;
  std::string big(200000, 'x');
  // A different last byte makes a lost or repeated tail show.
  big.back() = 'y';
  dir.write("big", big);
  EXPECT_EQ(read_file(dir / "big"), big);
  EXPECT_EQ(read_file(dir / "missing").error().os_code, ENOENT);
  EXPECT_EQ(read_file(dir.path()).error().os_code, EISDIR);
}

TEST(FileRead, BoundedReadsTakeOnlyRegularFilesUpToTheLimit) {
  test::TempDir dir;
  constexpr std::size_t kLimit = 100000;  // more than one read's worth
  dir.write("full", std::string(kLimit, 'x'));
  dir.write("over", std::string(kLimit + 1, 'x'));
  fs::create_symlink("full", dir / "link");
  fs::create_symlink("nowhere", dir / "dangling");
  // The link leads to a device that never reaches its end, so the type must be checked on what the
  // link names.
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "folder");
  // Opening a FIFO for reading normally blocks until a writer comes, and there is none, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  // Exactly the limit is still accepted: 100000 bytes pass, and the 100001 in "over" do not.
  EXPECT_EQ(read_regular_file(dir / "full", kLimit), std::string(kLimit, 'x'));
  EXPECT_EQ(read_regular_file(dir / "link", kLimit), std::string(kLimit, 'x'));
  using F = RegularReadFailure;
  struct Case {
    std::string name;
    F kind;
    int error;
    std::uint64_t size;
  } cases[] = {
      {"over", F::TooLarge, 0, kLimit + 1},
      {"missing", F::Missing, 0, 0},
      {"dangling", F::Missing, 0, 0},
      // Neither waits for a writer nor reads without end.
      {"fifo", F::NotRegular, 0, 0},
      {"zero", F::NotRegular, 0, 0},
      {"folder", F::Io, EISDIR, 0},
      {"full/below", F::Io, ENOTDIR, 0},
  };
  for (const auto& c : cases) {
    auto read = read_regular_file(dir / c.name, kLimit);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().kind, c.kind) << c.name;
    EXPECT_EQ(read.error().error.os_code.value_or(0), c.error) << c.name;
    EXPECT_EQ(read.error().size, c.size) << c.name;
  }

  // A file that says it is empty but reads on (as /proc files do) is cut off one byte past the limit.
  auto endless = read_regular_file("/proc/self/status", 16);
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().kind, F::TooLarge);
  EXPECT_EQ(endless.error().size, 17u);
}

TEST(FileRead, OpensOnlyRegularFilesWithoutFollowingLinks) {
  test::TempDir dir;
  dir.write("file", "content");
  fs::create_symlink(dir / "file", dir / "link");
  // A dangling link counts as NotRegular here, not as Missing, because the link itself is what
  // gets looked at.
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  auto file = open_regular_nofollow(dir / "file");
  ASSERT_EQ(file.outcome, NoFollowOutcome::Regular);
  EXPECT_EQ(read_all(file.fd.get()), "content");

  EXPECT_EQ(open_regular_nofollow(dir / "missing").outcome, NoFollowOutcome::Missing);
  // A FIFO is refused at once instead of waiting for a writer.
  for (const char* name : {"link", "dangling", "folder", "fifo"}) {
    auto opened = open_regular_nofollow(dir / name);
    EXPECT_EQ(opened.outcome, NoFollowOutcome::NotRegular) << name;
    EXPECT_FALSE(opened.fd) << name;
  }
}

TEST(FileRead, ASocketIsNotRegularAndABadPrefixIsUninspectable) {
  test::TempDir dir;
  const auto socket_path = dir / "sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most one byte less than the array into a zeroed address keeps the terminating null.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Binding has created a socket at this path, which an ordinary open() cannot open; the outcome
  // must still be NotRegular.
  EXPECT_EQ(open_regular_nofollow(socket_path).outcome, NoFollowOutcome::NotRegular);
  ::close(fd);

  dir.write("file", "");
  // The path runs through a regular file, so the lookup stops before the last name; that is kept
  // apart from Missing.
  auto below_file = open_regular_nofollow(dir / "file/x");
  EXPECT_EQ(below_file.outcome, NoFollowOutcome::Uninspectable);
  EXPECT_EQ(below_file.error.os_code, ENOTDIR);
}

}  // namespace
}  // namespace ovix::platform
