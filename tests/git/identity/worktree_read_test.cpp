// Guarded worktree reads: what each kind of entry gives, which paths are refused with which
// text, and the byte cap at its edge.
#include <gtest/gtest.h>

#include <string>

#include "git/identity/worktree_read.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::git::identity {
namespace {

using namespace std::string_literals;

class WorktreeRead : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.write("file", "bytes\n");
    root_.write("empty", "");
    root_.write("dir/nested", "inside");
    root_.write("-rf", "dash");
    root_.write("*", "star");
    root_.write("n\xff/x", "odd");
    test::sh(root_.path(),
             "ln -s /etc etc && ln -s dir dirlink && ln -s \"$(printf 'gone\\377')\" dangling && "
             "ln -s \"$(printf '\\377')\" oddlink && mkfifo fifo");
  }

  test::TempDir root_;
};

TEST_F(WorktreeRead, EachKindOfEntry) {
  struct Case {
    std::string rel;
    WorktreeEntryKind kind;
    std::string content;
  };
  const Case cases[] = {
      {"file", WorktreeEntryKind::File, "bytes\n"},
      {"empty", WorktreeEntryKind::File, ""},
      {"dir/nested", WorktreeEntryKind::File, "inside"},
      {"dir//nested", WorktreeEntryKind::File, "inside"},
      {"missing", WorktreeEntryKind::Missing, ""},
      {"dir/missing", WorktreeEntryKind::Missing, ""},
      {"gone/deeper/x", WorktreeEntryKind::Missing, ""},
      {"dir", WorktreeEntryKind::Directory, ""},
      // A link is read as itself, whatever it points at, and its target keeps its raw bytes.
      {"dirlink", WorktreeEntryKind::Symlink, "dir"},
      {"etc", WorktreeEntryKind::Symlink, "/etc"},
      {"dangling", WorktreeEntryKind::Symlink, "gone\xff"},
      // Names that a shell or Git would read as an option or a pattern are just names here.
      {"-rf", WorktreeEntryKind::File, "dash"},
      {"*", WorktreeEntryKind::File, "star"},
      {"n\xff/x", WorktreeEntryKind::File, "odd"},
  };
  for (const auto& c : cases) {
    auto got = read_worktree_file(root_.path(), c.rel, kHunkIdentityLimit);
    ASSERT_TRUE(got.has_value()) << c.rel << ": " << got.error().display();
    EXPECT_EQ(got->kind, c.kind) << c.rel;
    EXPECT_EQ(got->content, c.content) << c.rel;
  }
}

TEST_F(WorktreeRead, RefusedPaths) {
  const std::string long_name(300, 'x');
  struct Case {
    std::string rel;
    WorktreePathError::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"etc/passwd", WorktreePathError::Kind::CrossesSymlink,
       "worktree path 'etc/passwd' crosses a symlink or non-directory ancestor"},
      {"dirlink/nested", WorktreePathError::Kind::CrossesSymlink,
       "worktree path 'dirlink/nested' crosses a symlink or non-directory ancestor"},
      {"file/below", WorktreePathError::Kind::CrossesSymlink,
       "worktree path 'file/below' crosses a symlink or non-directory ancestor"},
      {"oddlink/x", WorktreePathError::Kind::CrossesSymlink,
       "worktree path 'oddlink/x' crosses a symlink or non-directory ancestor"},
      // A FIFO is refused at once instead of waiting for a writer that never comes.
      {"fifo", WorktreePathError::Kind::NotRegularFile, "worktree path 'fifo' is not a regular file or symlink"},
      {"fifo/x", WorktreePathError::Kind::CrossesSymlink,
       "worktree path 'fifo/x' crosses a symlink or non-directory ancestor"},
      {"../x", WorktreePathError::Kind::UnsafePath, "mutation path is not a safe repository-relative path: '../x'"},
      {"./file", WorktreePathError::Kind::UnsafePath,
       "mutation path is not a safe repository-relative path: './file'"},
      {"/etc/passwd", WorktreePathError::Kind::UnsafePath,
       "mutation path is not a safe repository-relative path: '/etc/passwd'"},
      {"", WorktreePathError::Kind::UnsafePath, "mutation path is not a safe repository-relative path: ''"},
      // The last component is checked too: ".." alone would name the folder above the worktree.
      {"..", WorktreePathError::Kind::UnsafePath, "mutation path is not a safe repository-relative path: '..'"},
      {"dir/..", WorktreePathError::Kind::UnsafePath,
       "mutation path is not a safe repository-relative path: 'dir/..'"},
      {"file\0x"s, WorktreePathError::Kind::UnsafePath,
       "mutation path is not a safe repository-relative path: 'file\0x'"s},
      {long_name, WorktreePathError::Kind::Inspect,
       "could not inspect worktree path '" + long_name + "': File name too long (os error 36)"},
      {long_name + "/x", WorktreePathError::Kind::Inspect,
       "could not inspect worktree path '" + long_name + "/x': File name too long (os error 36)"},
  };
  for (const auto& c : cases) {
    auto got = read_worktree_file(root_.path(), c.rel, kHunkIdentityLimit);
    ASSERT_FALSE(got.has_value()) << c.rel;
    EXPECT_EQ(got.error().kind(), c.kind) << c.rel;
    EXPECT_EQ(got.error().display(), c.text);
  }
}

TEST_F(WorktreeRead, MessagesShowTheAskedPathWithReplacementForBadBytes) {
  test::sh(root_.path(), "ln -s dir \"$(printf 'l\\377')\"");
  auto got = read_worktree_file(root_.path(), "l\xff/nested", kHunkIdentityLimit);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().display(), "worktree path 'l\xef\xbf\xbd/nested' crosses a symlink or non-directory ancestor");
}

TEST_F(WorktreeRead, RootIsFollowedButMustBeAFolder) {
  test::sh(root_.path(), "ln -s dir rootlink");
  auto through_link = read_worktree_file(root_ / "rootlink", "nested", kHunkIdentityLimit);
  ASSERT_TRUE(through_link.has_value()) << through_link.error().display();
  EXPECT_EQ(through_link->content, "inside");

  auto no_root = read_worktree_file(root_ / "missing", "a/b", kHunkIdentityLimit);
  ASSERT_TRUE(no_root.has_value());
  EXPECT_EQ(no_root->kind, WorktreeEntryKind::Missing);

  auto file_root = read_worktree_file(root_ / "file", "a", kHunkIdentityLimit);
  ASSERT_FALSE(file_root.has_value());
  EXPECT_EQ(file_root.error().display(), "could not inspect worktree path 'a': Not a directory (os error 20)");
}

TEST_F(WorktreeRead, CapAcceptsExactlyTheCap) {
  struct Case {
    std::size_t size;
    std::size_t cap;
    bool fits;
  };
  // Around zero and around the 16 KiB read size, where the last read can end exactly at the cap;
  // a small file under a large cap.
  const Case cases[] = {
      {0, 0, true},          {1, 0, false},         {5, 5, true},         {6, 5, false},
      {16384, 16384, true},  {16385, 16384, false}, {16385, 16385, true}, {16386, 16385, false},
      {40000, 20000, false}, {40000, 40000, true},  {100, 1048576, true},
  };
  for (const auto& c : cases) {
    std::string bytes(c.size, 'b');
    if (c.size > 0) bytes.back() = 'e';
    root_.write("sized", bytes);
    auto got = read_worktree_file(root_.path(), "sized", c.cap);
    if (c.fits) {
      ASSERT_TRUE(got.has_value()) << c.size << "/" << c.cap << ": " << got.error().display();
      EXPECT_EQ(got->content, bytes);
      // A folder's identity keeps one of these per file: no spare read block may stay with it.
      EXPECT_LT(got->content.capacity(), c.size + 64) << c.size << "/" << c.cap;
    } else {
      ASSERT_FALSE(got.has_value()) << c.size << "/" << c.cap;
      EXPECT_EQ(got.error().display(),
                "worktree path 'sized' exceeds the " + std::to_string(c.cap) + " byte hunk identity limit");
    }
  }
}

TEST_F(WorktreeRead, HunkIdentityFileKeepsTheOneMebibyteLimitOrADigest) {
  std::string exact(kHunkIdentityLimit, 'x');
  exact[12345] = 'y';
  root_.write("big", exact);
  auto whole = read_hunk_identity_file(root_.path(), "big");
  ASSERT_TRUE(whole.has_value()) << whole.error().display();
  EXPECT_EQ(whole->path, "big");
  EXPECT_EQ(whole->kind, WorktreeEntryKind::File);
  EXPECT_TRUE(whole->content == exact);

  // One byte more: the entry holds the length and the digest of every byte, not the bytes.
  root_.write("big", exact + "z");
  auto over = read_hunk_identity_file(root_.path(), "big");
  ASSERT_TRUE(over.has_value()) << over.error().display();
  EXPECT_EQ(over->kind, WorktreeEntryKind::OverLimit);
  EXPECT_EQ(over->content.substr(0, 8), std::string("\x01\x00\x10\x00\x00\x00\x00\x00", 8));
  root_.write("big", exact + "Z");
  auto other = read_hunk_identity_file(root_.path(), "big");
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(other->content, over->content);
  EXPECT_EQ(other->content.size(), 16u);
  // The plain read keeps refusing it.
  auto capped = read_worktree_file(root_.path(), "big", kHunkIdentityLimit);
  ASSERT_FALSE(capped.has_value());
  EXPECT_EQ(capped.error().display(), "worktree path 'big' exceeds the 1048576 byte hunk identity limit");

  // A link target is never capped, whatever it names.
  auto link = read_worktree_file(root_.path(), "dirlink", 0);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->content, "dir");
}

TEST_F(WorktreeRead, MetadataStandsInForWhatCannotBeKept) {
  // Within the cap, and whatever is not a file, reads as read_worktree_file does.
  for (const char* path : {"file", "empty", "dir", "dirlink", "gone", "dir/gone"}) {
    auto kept = read_worktree_file_or_metadata(root_.path(), path, 6);
    auto plain = read_worktree_file(root_.path(), path, 6);
    ASSERT_TRUE(kept.has_value() && plain.has_value()) << path;
    EXPECT_EQ(kept->kind, plain->kind) << path;
    EXPECT_EQ(kept->content, plain->content) << path;
  }
  // A file over the cap and a FIFO: a fixed-size status record, never their bytes and never a
  // wait on the FIFO.
  for (const char* path : {"file", "fifo"}) {
    auto got = read_worktree_file_or_metadata(root_.path(), path, 5);
    ASSERT_TRUE(got.has_value()) << path << ": " << got.error().display();
    EXPECT_EQ(got->kind, WorktreeEntryKind::Metadata) << path;
    EXPECT_EQ(got->content.size(), 64u) << path;
    EXPECT_EQ(got->content.find("bytes"), std::string::npos);
  }
  // Unchanged, the record is the same; a rewrite through a new file (as editors and `sed -i`
  // save) or a change of size gives another.
  auto before = read_worktree_file_or_metadata(root_.path(), "file", 0);
  auto again = read_worktree_file_or_metadata(root_.path(), "file", 0);
  ASSERT_TRUE(before && again);
  EXPECT_EQ(before->content, again->content);
  test::sh(root_.path(), "printf 'bytes!' > tmp && mv tmp file");
  auto renamed = read_worktree_file_or_metadata(root_.path(), "file", 0);
  ASSERT_TRUE(renamed.has_value());
  EXPECT_NE(renamed->content, before->content);
  test::sh(root_.path(), "printf x >> file");
  auto grown = read_worktree_file_or_metadata(root_.path(), "file", 0);
  ASSERT_TRUE(grown.has_value());
  EXPECT_NE(grown->content, renamed->content);
  // Refusals that are not about size or type stay refusals.
  auto crossing = read_worktree_file_or_metadata(root_.path(), "dirlink/nested", 5);
  ASSERT_FALSE(crossing.has_value());
  EXPECT_EQ(crossing.error().kind(), WorktreePathError::Kind::CrossesSymlink);
}

TEST_F(WorktreeRead, CheckAncestors) {
  struct Case {
    std::string rel;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"file", ""},
      {"fifo", ""},  // the entry itself is not examined
      {"etc", ""},
      {"dir/new", ""},
      {"missing/deeper/new", ""},
      {"etc/passwd", "worktree path 'etc/passwd' crosses a symlink or non-directory ancestor"},
      {"dir/../etc/passwd", "mutation path is not a safe repository-relative path: 'dir/../etc/passwd'"},
      {"dirlink/nested", "worktree path 'dirlink/nested' crosses a symlink or non-directory ancestor"},
      {"file/x/y", "worktree path 'file/x/y' crosses a symlink or non-directory ancestor"},
      {"", "mutation path is not a safe repository-relative path: ''"},
  };
  for (const auto& c : cases) {
    auto got = check_ancestors(root_.path(), c.rel);
    if (c.error.empty()) {
      EXPECT_TRUE(got.has_value()) << c.rel << ": " << got.error().display();
    } else {
      ASSERT_FALSE(got.has_value()) << c.rel;
      EXPECT_EQ(got.error().display(), c.error);
    }
  }
}

}  // namespace
}  // namespace ovix::git::identity
