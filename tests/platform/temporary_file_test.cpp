/*
 * Checks that a temporary file is created privately, filled completely, and removed when its owner
 * goes, on failure as well as success. TemporaryFile::create makes its system calls through a
 * FileCalls object, and ShakyCalls overrides three of them to inject faults and record what
 * happened. The tests then compare those records with what is really in the folder.
 */
#include "platform/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ovix::platform {
namespace {

namespace fs = std::filesystem;

// The real calls, with writes that can be cut short or interrupted once, one chosen call that
// fails, and a note of the creation flags and of every descriptor still open.
class ShakyCalls : public FileCalls {
 public:
  // The largest size_t means no limit, since write passes on the smaller of this and the requested
  // size.
  std::size_t write_limit = static_cast<std::size_t>(-1);
  bool interrupt_first_write = false;
  std::string fail_call;
  int fail_errno = ENOSPC;
  // The notes are mutable because the overridden calls are const.
  mutable int create_flags = 0;
  mutable int open_fds = 0;
  mutable int writes = 0;

  int mkostemp(char* name_template, int flags) const override {
    if (fail_call == "mkostemp") return fail();
    create_flags = flags;
    const int fd = FileCalls::mkostemp(name_template, flags);
    if (fd >= 0) ++open_fds;
    return fd;
  }
  ssize_t write(int fd, const void* data, std::size_t size) const override {
    // The count goes up on every call, so only the first write is interrupted and a retry goes
    // through.
    if (writes++ == 0 && interrupt_first_write) {
      errno = EINTR;
      return -1;
    }
    if (fail_call == "write") return fail();
    // A write of 0 bytes sets no errno; the caller must report it as an I/O error instead of
    // looping forever.
    if (fail_call == "write0") return 0;
    return FileCalls::write(fd, data, std::min(size, write_limit));
  }
  int close(int fd) const override {
    --open_fds;
    // The real close runs even when a failure is to be reported, so the injected error leaks no
    // descriptor.
    const int result = FileCalls::close(fd);
    return fail_call == "close" ? fail() : result;
  }

 private:
  int fail() const {
    errno = fail_errno;
    return -1;
  }
};

// Lists whatever is in the folder, in no particular order, so leftovers under any name are seen.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
  return out;
}

TEST(TemporaryFile, PrivateNewFileWithEveryByteRemovedByItsOwner) {
  test::TempDir dir;
  ShakyCalls calls;
  // At 2 bytes a write, the 17 bytes need 9 writes, plus the interrupted one before them.
  calls.write_limit = 2;  // every write is cut short
  calls.interrupt_first_write = true;
  // The length is given because the text holds a NUL, at which a plain C string would end.
  const std::string bytes("line one\n\0binary\n", 17);
  {
    auto file = TemporaryFile::create(dir.path(), "ovix-commit-", bytes, calls);
    ASSERT_TRUE(file) << file.error().display();
    // The descriptor is closed by the time create returns; the owner keeps only the path.
    EXPECT_EQ(calls.open_fds, 0);
    EXPECT_EQ(calls.create_flags & (O_CLOEXEC | O_NOFOLLOW), O_CLOEXEC | O_NOFOLLOW);
    const fs::path path = file->path();
    EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{path});
    EXPECT_EQ(path.parent_path(), dir.path());
    const std::string name = path.filename().string();
    // The prefix has 12 characters and mkostemp fills in 6 more, so the name has 18.
    ASSERT_EQ(name.size(), std::string("ovix-commit-").size() + 6);
    EXPECT_TRUE(name.starts_with("ovix-commit-"));
    EXPECT_EQ(path.extension(), "");
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link would not pass as a regular file.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask includes the set-id and sticky bits, so these must be clear too.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(dir.read(name), bytes);

    // Ownership moves with the object: the moved-from one removes nothing.
    TemporaryFile moved = std::move(*file);
    file->remove();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(moved.path(), path);
  }
  EXPECT_TRUE(entries(dir.path()).empty());

  // Two files in one folder never share a name; leaving by an exception removes them too.
  try {
    auto a = TemporaryFile::create(dir.path(), "p-", "a");
    auto b = TemporaryFile::create(dir.path(), "p-", "b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_EQ(entries(dir.path()).size(), 2u);
    // Unwinding destroys both files before the handler runs, so the folder is already empty after
    // it.
    throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(TemporaryFile, FailuresNameThePathAndLeaveNothing) {
  test::TempDir dir;
  struct Case {
    std::string fail_call;
    TemporaryFileError::Step step;
    std::string text;  // after the quoted path
  } cases[] = {
      {"write", TemporaryFileError::Step::Write, "No space left on device (os error 28)"},
      {"write0", TemporaryFileError::Step::Write, "Input/output error (os error 5)"},
      {"close", TemporaryFileError::Step::Close, "No space left on device (os error 28)"},
  };
  for (const auto& c : cases) {
    // Fresh calls for each case keep the counts from carrying over.
    ShakyCalls calls;
    calls.fail_call = c.fail_call;
    auto file = TemporaryFile::create(dir.path(), "m-", "message\n", calls);
    ASSERT_FALSE(file) << c.fail_call;
    EXPECT_EQ(file.error().step, c.step);
    const auto& path = file.error().path;
    EXPECT_EQ(path.parent_path(), dir.path());
    const std::string verb = c.step == TemporaryFileError::Step::Write ? "write" : "close";
    // A failed write or close names the full path, though the file itself is already gone.
    EXPECT_EQ(file.error().display(), "could not " + verb + " '" + path.string() + "': " + c.text);
    EXPECT_EQ(calls.open_fds, 0) << c.fail_call;
    EXPECT_TRUE(entries(dir.path()).empty()) << c.fail_call;
  }

  auto missing = TemporaryFile::create(dir / "absent", "m-", "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().step, TemporaryFileError::Step::Create);
  // When creation fails there is no file to name, so the message gives the folder.
  EXPECT_EQ(missing.error().display(),
            "could not create a file in '" + (dir / "absent").string() + "': No such file or directory (os error 2)");
}

}  // namespace
}  // namespace ovix::platform
