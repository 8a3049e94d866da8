// Exact diff acquisition on throw-away repositories: targets, the untracked fallback, the limits,
// stash brackets, settings a user's configuration would change, the commands it runs, and
// failures that must discard everything.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <thread>

#include "git/diff/acquire_exact_diff.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/patch_text.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::diff {
namespace {

// One side of a file as a short token. Text is reduced to its byte count, so two texts of equal
// length print alike; tests that care about the bytes must look at them directly. TooLarge prints
// the limit that was exceeded, not the size of the file.
std::string content_text(const ContentState& state) {
  switch (state.kind()) {
    case ContentState::Kind::Text: return fmt::format("text:{}", std::get<ContentState::Text>(state.value).bytes->size());
    case ContentState::Kind::Missing: return "missing";
    case ContentState::Kind::Absent: return "absent";
    case ContentState::Kind::UnavailableForTarget: return "unavailable";
    case ContentState::Kind::TooLarge: return fmt::format("too-large:{}", std::get<ContentState::TooLarge>(state.value).limit);
    case ContentState::Kind::Error: return "error:" + std::get<ContentState::Error>(state.value).message;
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators can point out
  // a new kind. This return serves a value outside the listed ones.
  return "?";
}

// File lines without hunks, each with its contents, then notices, patch size and identity.
std::string summary(const ExactDiff& diff) {
  // The contents run parallel to the files: entry i belongs to file i, and the file ids are
  // compared to confirm it. The checks are EXPECT because a fatal gtest assertion cannot be used
  // in a function that returns a value.
  std::string out;
  EXPECT_EQ(diff.contents.size(), diff.files.size());
  for (std::size_t i = 0; i < diff.files.size(); ++i) {
    // A copy, because the diff is const and the hunks are dropped before printing. That leaves one
    // header line for the file, which keeps the expected strings short; tests on hunks read the
    // diff itself.
    DiffFile file = diff.files[i];
    file.hunks.clear();
    out += test::patch_text(ParsedPatch{{file}, false});
    out += "contents old=" + content_text(diff.contents[i].old_side) + " new=" + content_text(diff.contents[i].new_side) + "\n";
    EXPECT_EQ(diff.contents[i].file_id, diff.files[i].id);
  }
  for (const auto& notice : diff.notices) {
    out += fmt::format("notice {} {}\n", notice.kind == TruncationNotice::Kind::PatchTruncated ? "patch" : "files",
                       notice.value);
  }
  // This line is written even when no file changed, so an empty diff gives exactly "patch_bytes=0
  // identity=yes\n" or the same with "no". The byte count pins the raw patch, which the lines
  // above do not show.
  out += fmt::format("patch_bytes={} identity={}\n", diff.patch->size(), diff.identity ? "yes" : "no");
  return out;
}

// Folds both outcomes into one string, so a single comparison covers success and failure: a failed
// acquisition gives "error: " and the message, anything else the summary. Callers pass their own
// settings to put a script in the place of Git.
std::string acquired(const test::GitRepo& repo, const DiffRequest& request, GitSettings settings = diff_job_settings()) {
  auto diff = acquire_exact_diff(repo.path(), request, settings, platform::CancelToken());
  if (!diff) return "error: " + diff.error().display();
  return summary(*diff);
}

// The last two fields are the number of context lines, which becomes Git's --unified, and whether
// whitespace is ignored. With no paths the request covers the whole working tree.
DiffRequest worktree(std::vector<std::filesystem::path> paths = {}) { return {std::move(paths), {DiffTarget::Worktree{}}, 3, false}; }

// A repository with a.txt holding "one\ntwo\nthree\n", committed.
class Repo : public test::GitRepo {
 public:
  // The committed text is 4 + 4 + 6 = 14 bytes, which is where the "text:14" of the old side comes
  // from in the tests below. Changing it also changes the expected patch sizes.
  Repo() { sh("printf 'one\\ntwo\\nthree\\n' > a.txt && git add a.txt && git commit -qm one"); }
};

// A path Git does not track shows as an added file when it is asked for alone. Two untracked files
// in one request, or an untracked folder, give an empty diff and no error.
TEST(AcquireExactDiff, WorktreeAndTheUntrackedFallback) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::filesystem::path> paths;
    std::string expected;
  };
  // Nothing to show, and no error.
  const Case cases[] = {
      {"an unchanged tracked file", "", {"a.txt"}, "patch_bytes=0 identity=yes\n"},
      {"a missing path", "", {"nope"}, "patch_bytes=0 identity=yes\n"},
      {"two untracked files", "printf 'u\\n' > u.txt && printf 'v\\n' > v.txt", {"u.txt", "v.txt"},
       "patch_bytes=0 identity=yes\n"},
      {"an untracked folder", "mkdir d && printf 'u\\n' > d/u.txt", {"d"}, "patch_bytes=0 identity=yes\n"},
  };
  // Each case gets a repository of its own, so the untracked files one script leaves behind cannot
  // show up in the next.
  for (const Case& c : cases) {
    Repo repo;
    if (!c.script.empty()) repo.sh(c.script);
    EXPECT_EQ(acquired(repo, worktree(c.paths)), c.expected) << c.what;
  }

  {
    // With whitespace ignored no identity read refuses the path first: the fallback itself does
    // not look behind a linked folder.
    Repo repo;
    // The same file is reachable as real/u.txt and as link/u.txt. The two requests below differ in
    // nothing else, so the empty result of the first comes from the linked folder and not from the
    // whitespace flag.
    repo.sh("mkdir real && printf 'u\\n' > real/u.txt && ln -s real link");
    EXPECT_EQ(acquired(repo, {{"link/u.txt"}, {DiffTarget::Worktree{}}, 3, true}), "patch_bytes=0 identity=no\n");
    // The first 35 characters end right after "ids", so the comparison covers the status and both
    // paths and leaves out the ids, modes and sizes.
    EXPECT_EQ(acquired(repo, {{"real/u.txt"}, {DiffTarget::Worktree{}}, 3, true}).substr(0, 35),
              "file Added old=- new=real/u.txt ids");
  }

  Repo repo;
  // The file named a* is the trap: taken as a pattern, its name would also match a.txt, which has
  // a change of its own here.
  repo.sh("printf 'one\\n2\\nthree\\n' > a.txt && printf 'u\\n' > u.txt && printf 'x\\n' > 'a*'");
  // The helper's output still ends in a newline, and the first 40 characters are the full SHA-1 id
  // without it. For the new side, hash-object computes the id of the working-tree file without
  // staging it.
  const std::string old_id = repo.git("rev-parse HEAD:a.txt").substr(0, 40);
  const std::string new_id = repo.git("hash-object a.txt").substr(0, 40);
  // The new text "one\n2\nthree\n" is 4 + 2 + 6 = 12 bytes. A tracked file has full ids on both
  // sides, while the untracked files below have ids of 7 digits.
  EXPECT_EQ(acquired(repo, worktree({"a.txt"})),
            "file Modified old=a.txt new=a.txt ids=" + old_id + ".." + new_id +
                " modes=100644,100644 sim=- special=none\n"
                "contents old=text:14 new=text:12\n"
                "patch_bytes=183 identity=yes\n");
  EXPECT_EQ(acquired(repo, worktree({"u.txt"})),
            "file Added old=- new=u.txt ids=0000000..4ae8ef0 modes=-,100644 sim=- special=none\n"
            "contents old=absent new=text:2\n"
            "patch_bytes=114 identity=yes\n");
  // The patch is 9 bytes shorter than the 114 of u.txt: the name is 3 characters shorter and
  // stands in the patch three times, twice in the "diff --git" line and once after "+++".
  EXPECT_EQ(acquired(repo, worktree({"a*"})),
            "file Added old=- new=a* ids=0000000..587be6b modes=-,100644 sim=- special=none\n"
            "contents old=absent new=text:2\n"
            "patch_bytes=105 identity=yes\n")
      << "the pattern is no pathspec: a.txt is not taken for it";
  // The same untracked file with whitespace ignored: it is still found and shown, but the diff
  // carries no identity, and the flag is passed on to its hunk.
  auto ws = acquire_exact_diff(repo.path(), {{"u.txt"}, {DiffTarget::Worktree{}}, 3, true}, diff_job_settings(), {});
  ASSERT_TRUE(ws.has_value());
  EXPECT_EQ(ws->identity, std::nullopt) << "whitespace ignored: no identity";
  EXPECT_TRUE(ws->files.at(0).hunks.at(0).ignore_whitespace);
}

// The steps build on each other. The deletion is first read as a staged change, then committed,
// and a second commit adds b.txt, so HEAD~1 to HEAD holds that one addition.
TEST(AcquireExactDiff, OtherTargets) {
  Repo repo;
  repo.sh("git rm -q a.txt");
  const std::string a_id = repo.git("rev-parse HEAD:a.txt").substr(0, 40);
  // A staged deletion keeps the 14 old bytes and has an absent new side, whose id is forty zeros.
  // The index diff has an identity; the commit and range diffs below have none.
  EXPECT_EQ(acquired(repo, {{}, {DiffTarget::Index{}}, 3, false}),
            "file Deleted old=a.txt new=- ids=" + a_id +
                "..0000000000000000000000000000000000000000 modes=100644,- sim=- special=none\n"
                "contents old=text:14 new=absent\n"
                "patch_bytes=200 identity=yes\n");
  repo.sh("git commit -qm gone && printf 'b\\n' > b.txt && git add b.txt && git commit -qm b");
  const std::string b_id = repo.git("rev-parse HEAD:b.txt").substr(0, 40);
  // Expected from both requests below: showing HEAD and comparing HEAD~1 with HEAD describe the
  // same change, down to the patch size.
  const std::string added = "file Added old=- new=b.txt ids=0000000000000000000000000000000000000000.." + b_id +
                            " modes=-,100644 sim=- special=none\ncontents old=absent new=text:2\n";
  EXPECT_EQ(acquired(repo, {{}, {DiffTarget::Commit{"HEAD"}}, 3, false}), added + "patch_bytes=180 identity=no\n");
  EXPECT_EQ(acquired(repo, {{"b.txt"}, {DiffTarget::Range{"HEAD~1", "HEAD"}}, 3, false}),
            added + "patch_bytes=180 identity=no\n");
  // A revision that looks like an option must reach Git as a revision. The command puts
  // --end-of-options before it, so Git reports a bad revision; read as an option, it would make
  // Git write its output to a file named pwned.
  EXPECT_EQ(acquired(repo, {{}, {DiffTarget::Commit{"--output=pwned"}}, 3, false}),
            "error: Git exited unsuccessfully (Some(128)): fatal: bad revision '--output=pwned'");
  EXPECT_FALSE(std::filesystem::exists(repo.path() / "pwned"));
}

TEST(AcquireExactDiff, Limits) {
  Repo repo;
  // The content limit is 1048576 bytes. The committed big is one byte over it and edge is exactly
  // at it; appending "more\n" then takes the new side of edge to 1048581. So both sides of big are
  // too large, but the old side of edge is still kept as text.
  repo.sh("head -c 1048577 /dev/zero | tr '\\0' x > big && head -c 1048576 /dev/zero | tr '\\0' y > edge && "
          "git add -A && git commit -qm big && echo more >> big && echo more >> edge");
  auto diff = acquire_exact_diff(repo.path(), worktree(), diff_job_settings(), {});
  ASSERT_TRUE(diff.has_value()) << diff.error().display();
  ASSERT_EQ(diff->contents.size(), 2u);
  EXPECT_EQ(content_text(diff->contents[0].old_side), "too-large:1048576");
  EXPECT_EQ(content_text(diff->contents[0].new_side), "too-large:1048576");
  EXPECT_EQ(content_text(diff->contents[1].old_side), "text:1048576");
  EXPECT_EQ(content_text(diff->contents[1].new_side), "too-large:1048576");
  // Named, the big file is diffed the same way, under an identity that holds its digest.
  auto named = acquire_exact_diff(repo.path(), worktree({"big"}), diff_job_settings(), {});
  ASSERT_TRUE(named.has_value()) << named.error().display();
  // A file over the content limit still gets its hunks: the limit drops the full text of a side,
  // not the patch.
  ASSERT_EQ(named->files.size(), 1u);
  EXPECT_EQ(named->files[0].hunks.size(), 1u);
  EXPECT_EQ(content_text(named->contents[0].new_side), "too-large:1048576");
  ASSERT_TRUE(named->identity.has_value());
  EXPECT_EQ(named->identity->worktree.at(0).kind, identity::WorktreeEntryKind::OverLimit);

  Repo many;
  // long.txt has 300000 lines of 17 bytes, 5100000 in all, which is more than the 4194304 bytes a
  // patch may hold. The 200 small files in m serve the limit on the number of files.
  many.sh("mkdir m && for i in $(seq 200); do echo $i > m/f$i; done && git add m && "
          "awk 'BEGIN { for (i = 0; i < 300000; i++) print \"0123456789abcdef\" }' > long.txt && git add long.txt");
  auto staged = acquire_exact_diff(many.path(), {{}, {DiffTarget::Index{}}, 3, false}, diff_job_settings(), {});
  ASSERT_TRUE(staged.has_value()) << staged.error().display();
  EXPECT_EQ(staged->notices, (std::vector<TruncationNotice>{{TruncationNotice::Kind::PatchTruncated, 4194304}}))
      << "the long file comes first and fills the patch";
  // The patch is cut at exactly the limit. Since long.txt sorts before m/ and uses up the room,
  // none of the 200 small files is listed.
  EXPECT_EQ(staged->patch->size(), 4194304u);
  EXPECT_EQ(staged->files.size(), 1u);
  // Asking for the folder alone keeps long.txt out, so this patch stays far below the byte limit
  // and the number of files is what runs out: 128 of 200 are kept, and that is the one notice.
  auto files = acquire_exact_diff(many.path(), {{"m"}, {DiffTarget::Index{}}, 3, false}, diff_job_settings(), {});
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->files.size(), 128u);
  EXPECT_EQ(files->notices, (std::vector<TruncationNotice>{{TruncationNotice::Kind::FileListTruncated, 128}}));
}

// A working-tree file over the preview's bound is refused by its size alone, before Git runs or
// anything is read; at the bound it is compared as before. The files are sparse: their size
// costs no disk.
TEST(AcquireExactDiff, AWorktreeFileOverTheBoundIsRefusedUnread) {
  // A small bound handed in as the last argument, so the edge can be tested with small files:
  // 65536 bytes pass and 65537 are refused.
  constexpr std::uint64_t kBound = 64 * 1024;
  struct Case {
    const char* what;
    std::string script;
    DiffRequest request;
    std::string expected;  // the error's text; empty: acquired
  } cases[] = {
      {"a tracked file grown past the bound", "truncate -s 65537 a.txt", worktree({"a.txt"}),
       "\"a.txt\" is too large to preview (64 KiB)"},
      {"with whitespace ignored",
       "truncate -s 65537 a.txt",
       {{"a.txt"}, {DiffTarget::Worktree{}}, 3, true},
       "\"a.txt\" is too large to preview (64 KiB)"},
      {"an untracked file, among others", "truncate -s 3G u.bin && echo v > v.txt", worktree({"v.txt", "u.bin"}),
       "\"u.bin\" is too large to preview (3 GiB)"},
      {"its staged change, whose identity would read it",
       "echo x >> a.txt && git add a.txt && truncate -s 1536M a.txt",
       {{"a.txt"}, {DiffTarget::Index{}}, 3, false},
       "\"a.txt\" is too large to preview (1.5 GiB)"},
      {"a file of exactly the bound", "truncate -s 65536 a.txt", worktree({"a.txt"}), ""},
      {"the staged change with whitespace ignored reads no working-tree file",
       "truncate -s 100 a.txt && git add a.txt && truncate -s 200M a.txt",
       {{"a.txt"}, {DiffTarget::Index{}}, 3, true},
       ""},
  };
  // The two staged cases differ in the whitespace flag. With it off, the identity would read a.txt
  // from the working tree, so its 1.5 GiB are refused; with it on there is no identity, and a 200
  // MiB file does not matter. When several paths are asked for, the error names the one that is
  // too large.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Repo repo;
    repo.sh(c.script);
    // Records the Git commands of this request. An empty record in the refused cases proves that
    // the size check comes before the first Git process.
    test::RecordingGit recording;
    GitSettings settings = diff_job_settings();
    settings.program = recording.program();
    auto diff = acquire_exact_diff(repo.path(), c.request, settings, platform::CancelToken(), {}, kBound);
    if (c.expected.empty()) {
      ASSERT_TRUE(diff.has_value()) << diff.error().display();
      EXPECT_EQ(diff->files.size(), 1u);
      continue;
    }
    ASSERT_FALSE(diff.has_value());
    EXPECT_EQ(diff.error().kind(), DiffError::Kind::TooLarge);
    EXPECT_EQ(diff.error().display(), c.expected);
    EXPECT_TRUE(recording.calls().empty()) << testing::PrintToString(recording.calls());
  }
  {
    // The link's own text is its diff, as for any link.
    Repo repo;
    // The link is committed pointing to a.txt and then turned to big, which is far over the bound.
    // The request is accepted because the link is measured by its own text, the 3 bytes "big", and
    // not by the file behind it.
    repo.sh("truncate -s 1G big && ln -s a.txt l && git add l && git commit -qm l && ln -sfn big l");
    auto diff =
        acquire_exact_diff(repo.path(), worktree({"l"}), diff_job_settings(), platform::CancelToken(), {}, kBound);
    ASSERT_TRUE(diff.has_value()) << diff.error().display();
    ASSERT_EQ(diff->files.size(), 1u);
    EXPECT_EQ(content_text(diff->contents[0].new_side), "text:3");
  }
}

// Sizes of a KiB and more are shown in the largest fitting unit up to GiB, with at most one
// decimal. For example, 100 MiB and 60 KiB is 100.06 MiB and is rounded to 100.1, while one byte
// over 64 MiB still reads "64 MiB". With no unit above GiB, 2 TiB reads "2048 GiB".
TEST(AcquireExactDiff, SizesInTheTooLargeText) {
  const std::pair<std::uint64_t, std::string> cases[] = {
      {900, "900 bytes"},
      {4096, "4 KiB"},
      {64 * 1024 * 1024 + 1, "64 MiB"},
      {std::uint64_t{100} * 1024 * 1024 + 60 * 1024, "100.1 MiB"},
      {(std::uint64_t{10} << 30) + 5, "10 GiB"},
      {std::uint64_t{1536} << 20, "1.5 GiB"},
      {std::uint64_t{10} << 30, "10 GiB"},
      {(std::uint64_t{2} << 40), "2048 GiB"},
  };
  for (const auto& [size, text] : cases) {
    const DiffError error{DiffError::TooLarge{"d\n.txt", size}};
    // The newline in the file name must come out as the two characters \n, so the message stays on
    // one line.
    EXPECT_EQ(error.display(), "\"d\\n.txt\" is too large to preview (" + text + ")");
  }
}

// A long patch and a long file's contents are kept at their size: Git's output is read into room
// for several huge pages, which the caches would count and hold with it.
TEST(AcquireExactDiff, ALongPatchAndItsContentsAreKeptAtTheirSize) {
  Repo repo;
  // 50000 lines of 17 bytes make the 850000 bytes expected of the text. In the patch each added
  // line takes one more byte for its plus sign, about 900000 in all, well above the 800000
  // asserted below.
  repo.sh("awk 'BEGIN { for (i = 0; i < 50000; i++) print \"0123456789abcdef\" }' > long.txt && git add long.txt");
  for (const DiffTarget& target : {DiffTarget{DiffTarget::Index{}}, DiffTarget{DiffTarget::Worktree{}}}) {
    SCOPED_TRACE(static_cast<int>(target.kind()));
    // The order of the targets matters: the index pass needs long.txt staged and not yet
    // committed, and this commits it for the working-tree pass. The sed call swaps the first digit
    // of each line, so all lines change while the size stays at 850000.
    if (target.kind() == DiffTarget::Kind::Worktree) repo.sh("git commit -qm long && sed -i 's/^0/1/' long.txt");
    auto diff = acquire_exact_diff(repo.path(), {{}, target, 3, false}, diff_job_settings(), {});
    ASSERT_TRUE(diff.has_value()) << diff.error().display();
    ASSERT_GT(diff->patch->size(), 800'000u);
    EXPECT_EQ(diff->patch->capacity(), diff->patch->size());
    ASSERT_EQ(diff->contents.size(), 1u);
    for (const ContentState* side : {&diff->contents[0].old_side, &diff->contents[0].new_side}) {
      // In the index pass the file is new, so its old side has no text to measure.
      if (side->kind() != ContentState::Kind::Text) continue;
      const auto& bytes = std::get<ContentState::Text>(side->value).bytes;
      EXPECT_EQ(bytes->size(), 850'000u);
      EXPECT_EQ(bytes->capacity(), bytes->size());
    }
  }
}

TEST(AcquireExactDiff, Stashes) {
  Repo repo;
  // The -u makes the stash take new.txt too. Git keeps untracked files in a third parent of the
  // stash commit, so the list of parents is three ids and two spaces, 122 characters.
  repo.sh("printf 'one\\nmod\\n' > a.txt && printf 'n\\n' > new.txt && git stash push -q -u");
  const std::string revision = repo.git("rev-parse stash@{0}").substr(0, 40);
  const std::string parents = repo.git("log -1 --format=%P stash@{0}").substr(0, 40 * 3 + 2);
  const std::string date = repo.git("log -1 --format=%aI stash@{0}");
  const std::string subject = repo.git("log -g -1 --format=%gs stash");
  // The key must match what Git reports for the stash, so the newline that ends the date and the
  // subject is cut off. The last field is the position in the stash list, 0 for the newest.
  const stash::StashKey key{revision, revision, parents, date.substr(0, date.size() - 1),
                            subject.substr(0, subject.size() - 1), 0};
  // The first parent is the commit the stash was made on, the base its changes are compared with.
  const std::string base = parents.substr(0, 40);
  const DiffRequest whole{{}, {DiffTarget::Stash{key, base}}, 3, false};
  auto diff = acquire_exact_diff(repo.path(), whole, diff_job_settings(), {});
  ASSERT_TRUE(diff.has_value()) << diff.error().display();
  const std::string text = summary(*diff);
  EXPECT_NE(text.find("file Modified old=a.txt new=a.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("contents old=text:14 new=text:8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("file Added old=- new=new.txt"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("contents old=absent new=text:2\npatch_bytes=371 identity=no\n")) << text;

  DiffRequest one = whole;
  one.paths = {"new.txt"};
  auto filtered = acquire_exact_diff(repo.path(), one, diff_job_settings(), {});
  ASSERT_TRUE(filtered.has_value());
  // The path filter applies to the files, and a.txt is gone from them. The patch keeps the 371
  // bytes of the unfiltered request, because no path is given to the stash command.
  ASSERT_EQ(filtered->files.size(), 1u);
  EXPECT_EQ(filtered->files[0].new_path, std::filesystem::path("new.txt"));
  EXPECT_EQ(filtered->patch->size(), 371u) << "the stash is taken whole and filtered afterwards";

  DiffRequest other = whole;
  // There is one stash, so nothing stands at position 1. A key that no longer fits the list is
  // reported as a changed repository, not as an empty diff.
  std::get<DiffTarget::Stash>(other.target.value).key.ordinal = 1;
  EXPECT_EQ(acquired(repo, other), "error: repository changed while the exact diff was being acquired");

  // Dropped while the contents are fetched.
  test::TempDir bin;
  GitSettings dropping = diff_job_settings();
  // The arguments arrive as --no-optional-locks, -C, the root and then the subcommand, so $4 is
  // cat-file when blobs are fetched. The patch has been read by then, and the dropped commit's
  // objects still exist, so fetching can succeed and it takes another look at the stash to notice.
  // The drop is silenced to keep its output out of the blob data.
  dropping.program = test::write_script(bin, "git",
                                        "case \"$4\" in cat-file) git -C \"$3\" stash drop -q >/dev/null 2>&1;; esac\n"
                                        "exec git \"$@\"\n")
                         .string();
  EXPECT_EQ(acquired(repo, whole, dropping), "error: repository changed while the exact diff was being acquired");
}

TEST(AcquireExactDiff, TheIndexChangingMeanwhileDiscardsEverything) {
  Repo repo;
  repo.sh("printf 'one\\n2\\nthree\\n' > a.txt");
  test::TempDir bin;
  GitSettings settings = diff_job_settings();
  // Staging a.txt while the blobs are fetched leaves the working-tree file as it was and changes
  // its index entry. The identity read again at the end then differs from the first one, and the
  // finished patch is thrown away with it.
  settings.program = test::write_script(bin, "git",
                                        "case \"$4\" in cat-file) git -C \"$3\" add a.txt;; esac\n"
                                        "exec git \"$@\"\n")
                         .string();
  EXPECT_EQ(acquired(repo, worktree(), settings), "error: repository changed while the exact diff was being acquired");
}

TEST(AcquireExactDiff, UserSettingsDoNotChangeThePatch) {
  Repo repo;
  // Builds three changes, listed in this order: a line in a.txt, the last line of e.txt after an
  // empty context line, and sub, a nested repository whose HEAD has moved past the commit recorded
  // for it.
  repo.sh("mkdir sub && git -C sub init -q && echo s > sub/s && git -C sub add s && git -C sub commit -qm s && "
          "git add sub 2>/dev/null && printf 'x\\n\\ny\\nz\\n' > e.txt && git add e.txt && git commit -qm two && "
          "echo t > sub/t && git -C sub add t && git -C sub commit -qm t && printf 'x\\n\\ny\\nZ\\n' > e.txt && "
          "printf 'one\\n2\\nthree\\n' > a.txt");
  auto plain = acquire_exact_diff(repo.path(), worktree(), diff_job_settings(), {});
  ASSERT_TRUE(plain.has_value());
  ASSERT_EQ(plain->files.size(), 3u);
  EXPECT_EQ(plain->files[2].special->kind(), SpecialKind::Kind::Submodule);
  // The five lines are x, the empty line and y as context, then z removed and Z added.
  EXPECT_EQ(plain->files[1].hunks.at(0).lines.size(), 5u) << "the empty context line stays in its hunk";
  // Each setting would change the patch text: the path prefixes, the form of a submodule change,
  // and the space that marks an empty context line. The command line overrides them, so the parsed
  // files and contents must equal those of the plain run.
  repo.sh("git config diff.mnemonicPrefix true && git config diff.noprefix true && git config diff.submodule log && "
          "git config diff.suppressBlankEmpty true");
  auto configured = acquire_exact_diff(repo.path(), worktree(), diff_job_settings(), {});
  ASSERT_TRUE(configured.has_value());
  EXPECT_EQ(configured->files, plain->files);
  EXPECT_EQ(configured->contents, plain->contents);
}

TEST(AcquireExactDiff, TwoProcessesFetchEveryBlob) {
  Repo repo;
  // 128 changed files is the most a diff lists, so none is dropped and the number of processes is
  // measured at full size.
  repo.sh("for i in $(seq 128); do echo $i > f$i; done && git add -A && git commit -qm many && "
          "for i in $(seq 128); do echo changed >> f$i; done");
  test::RecordingGit recording;
  GitSettings settings = diff_job_settings();
  settings.program = recording.program();
  auto diff = acquire_exact_diff(repo.path(), worktree(), settings, {});
  ASSERT_TRUE(diff.has_value());
  EXPECT_EQ(diff->files.size(), 128u);
  std::vector<std::string> subcommands;
  for (const auto& call : recording.calls()) {
    std::size_t i = 3;  // after --no-optional-locks -C ROOT
    while (i < call.size() && (call[i] == "-c" || call[i].starts_with("diff.") || call[i].starts_with("--"))) ++i;
    subcommands.push_back(i < call.size() ? call[i] : "?");
  }
  // The two runs of each identity read run side by side, in either order.
  ASSERT_EQ(subcommands.size(), 7u);
  // Calls 0 and 1 are the identity read before the diff, calls 5 and 6 the one after it. Only
  // these pairs are sorted; the three calls between them must come in the order given.
  std::sort(subcommands.begin(), subcommands.begin() + 2);
  std::sort(subcommands.begin() + 5, subcommands.end());
  EXPECT_EQ(subcommands, (std::vector<std::string>{"ls-files", "rev-parse", "diff", "cat-file", "cat-file",
                                                   "ls-files", "rev-parse"}));
  // Identical blobs share one text.
  repo.sh("git checkout -q . && echo same > f1 && echo same > f2 && git add f1 f2");
  auto shared = acquire_exact_diff(repo.path(), {{}, {DiffTarget::Index{}}, 3, false}, diff_job_settings(), {});
  ASSERT_TRUE(shared.has_value());
  ASSERT_EQ(shared->contents.size(), 2u);
  EXPECT_EQ(std::get<ContentState::Text>(shared->contents[0].new_side.value).bytes,
            std::get<ContentState::Text>(shared->contents[1].new_side.value).bytes);
}

// The paths after "--" of each recorded call holding `word` (`diff`: each `git diff`), in order.
std::vector<std::vector<std::string>> paths_of_calls(const test::RecordingGit& recording, std::string_view word) {
  std::vector<std::vector<std::string>> paths;
  for (const auto& call : recording.calls()) {
    // The word must be a whole argument, so the setting diff.suppressBlankEmpty=false does not
    // count as "diff". A call without "--" is left out, while one with nothing after it adds an
    // empty list.
    auto sub = std::ranges::find(call, word);
    auto dashes = std::ranges::find(call, "--");
    if (sub != call.end() && dashes != call.end()) paths.emplace_back(dashes + 1, call.end());
  }
  return paths;
}

std::vector<std::vector<std::string>> diffed_paths(const test::RecordingGit& recording) {
  return paths_of_calls(recording, "diff");
}

// The working tree's diff compares index entries only: paths without one are left out of Git's
// pathspec, and a request of untracked paths alone runs no diff at all, with the same outcome.
TEST(AcquireExactDiff, PathsWithoutAnIndexEntryReachNoDiff) {
  struct Case {
    const char* what;
    std::vector<std::filesystem::path> paths;
    bool ignore_whitespace;
    std::string expected_start;
    std::vector<std::vector<std::string>> diffed;  // the paths of each `git diff`, in order
  };
  // The cases with untracked paths alone name at least two of them, because a single untracked
  // file would be shown as added, as the first test has it.
  const Case cases[] = {
      {"untracked files only", {"d/u1", "d/u2", "d/sub/u3"}, false, "patch_bytes=0 identity=yes\n", {}},
      {"untracked files only, whitespace ignored", {"d/u1", "d/sub/u3"}, true, "patch_bytes=0 identity=no\n", {}},
      {"an untracked folder", {"d/sub", "d/u1"}, false, "patch_bytes=0 identity=yes\n", {}},
      {"a tracked change among untracked files",
       {"d/t.txt", "d/u1", "d/u2"},
       false,
       "file Modified old=d/t.txt new=d/t.txt",
       {{"d/t.txt"}}},
      {"the same, whitespace ignored",
       {"d/u1", "d/t.txt"},
       true,
       "file Modified old=d/t.txt new=d/t.txt",
       {{"d/t.txt"}}},
      {"a file added with intent", {"d/u1", "d/n.txt"}, false, "file Added old=- new=d/n.txt", {{"d/n.txt"}}},
      {"a tracked folder", {"d"}, false, "file Added old=- new=d/n.txt", {{"d"}}},
  };
  Repo repo;
  // a.txt is changed as well but asked for by no case, so a diff run without its pathspec would
  // show it first. The file n.txt is added with intent, which gives it an index entry and so a
  // place in the diff; the files named u1, u2 and u3 have none.
  repo.sh(
      "mkdir -p d/sub && printf 't\\n' > d/t.txt && git add d/t.txt && git commit -qm t && "
      "printf 'one\\n2\\nthree\\n' > a.txt && printf 't2\\n' >> d/t.txt && printf 'n\\n' > d/n.txt && "
      "git add -N d/n.txt && printf 'u\\n' > d/u1 && printf 'u\\n' > d/u2 && printf 'u\\n' > d/sub/u3");
  for (const Case& c : cases) {
    // A new recorder for each case, since the repository is shared and the calls of one case must
    // not count for the next.
    test::RecordingGit recording;
    GitSettings settings = diff_job_settings();
    settings.program = recording.program();
    const std::string result = acquired(repo, {c.paths, {DiffTarget::Worktree{}}, 3, c.ignore_whitespace}, settings);
    EXPECT_TRUE(result.starts_with(c.expected_start)) << c.what << ": " << result;
    EXPECT_EQ(diffed_paths(recording), c.diffed) << c.what;
  }
}

// A folder row reaches Git as the folder alone (literally: a glob in its name matches nothing
// else), which only names the files it has; the diff shown is then the exact diff of the row's
// paths among them, whose identity alone is read, before and after, and is the one those paths
// give by themselves. A rename from a path the row does not stand for shows as that diff shows it.
TEST(AcquireExactDiff, AFolderReachesGitAsOnePathspecAndReadsOnlyTheShownPaths) {
  struct Case {
    const char* what;
    DiffTarget target;
    std::filesystem::path folder;
    std::vector<std::filesystem::path> paths;  // what the row stands for
    std::vector<std::filesystem::path> shown;  // the paths of the files shown, in patch order
    std::string expected_start;
  };
  const DiffTarget worktree_side{DiffTarget::Worktree{}};
  const DiffTarget index_side{DiffTarget::Index{}};
  const Case cases[] = {
      {"a folder whose name holds glob characters",
       worktree_side,
       "f[1]",
       {"f[1]/a.txt", "f[1]/e.txt", "f[1]/sub/c.txt"},
       {"f[1]/a.txt", "f[1]/e.txt", "f[1]/sub/c.txt"},
       "file Modified old=f[1]/a.txt new=f[1]/a.txt"},
      {"tracked and untracked files",
       worktree_side,
       "f[1]",
       {"f[1]/a.txt", "f[1]/u"},
       {"f[1]/a.txt"},
       "file Modified old=f[1]/a.txt new=f[1]/a.txt"},
      {"a nested folder", worktree_side, "f[1]/sub", {"f[1]/sub/c.txt"}, {"f[1]/sub/c.txt"},
       "file Modified old=f[1]/sub/c.txt new=f[1]/sub/c.txt"},
      {"a change the paths do not name",
       worktree_side,
       "f[1]",
       {"f[1]/a.txt", "f[1]/sub/c.txt"},
       {"f[1]/a.txt", "f[1]/sub/c.txt"},
       "file Modified old=f[1]/a.txt new=f[1]/a.txt"},
      {"untracked files only", worktree_side, "f[1]", {"f[1]/u", "f[1]/u2"}, {}, "patch_bytes=0 identity=no\n"},
      {"a staged rename whose source is not asked for",
       index_side,
       "f[1]",
       {"f[1]/moved.txt"},
       {"f[1]/moved.txt"},
       "file Added old=- new=f[1]/moved.txt"},
  };
  Repo repo;
  // f1/x.txt is changed too, and f[1] read as a pattern would match the folder f1 instead of the
  // one with the brackets. The rename of b.txt is staged, so the index case meets a file whose
  // source path the row does not name.
  repo.sh(
      "mkdir -p 'f[1]/sub' f1 && printf 'a\\n' > 'f[1]/a.txt' && printf 'e\\n' > 'f[1]/e.txt' && "
      "printf 'c\\n' > 'f[1]/sub/c.txt' && printf 'x\\n' > f1/x.txt && "
      "printf 'one\\ntwo\\nthree\\nfour\\nfive\\n' > 'f[1]/b.txt' && git add -A && git commit -qm f && "
      "printf 'a2\\n' >> 'f[1]/a.txt' && printf 'e2\\n' >> 'f[1]/e.txt' && printf 'c2\\n' >> 'f[1]/sub/c.txt' && "
      "printf 'x2\\n' >> f1/x.txt && printf 'u\\n' > 'f[1]/u' && printf 'u\\n' > 'f[1]/u2' && "
      "git mv 'f[1]/b.txt' 'f[1]/moved.txt'");
  for (const Case& c : cases) {
    // The request itself names no paths. The folder travels in the scope, together with a test
    // that tells which of the files found there belong to the row.
    const DiffRequest request{{}, c.target, 3, false};
    const FolderScope scope{c.folder, [&](std::string_view path) {
                              return std::ranges::find(c.paths, std::filesystem::path(path)) != c.paths.end();
                            }};
    test::RecordingGit recording;
    GitSettings settings = diff_job_settings();
    settings.program = recording.program();
    auto folder = acquire_folder_diff(repo.path(), request, scope, settings, platform::CancelToken());
    ASSERT_TRUE(folder.has_value()) << c.what << ": " << folder.error().display();
    const std::string result = summary(*folder);
    EXPECT_TRUE(result.starts_with(c.expected_start)) << c.what << ": " << result;
    const DiffRequest shown{c.shown, c.target, 3, false};
    // The returned request names the files shown, in patch order, so acquiring it again gives the
    // same diff. When nothing is shown, the request comes back as it was given.
    EXPECT_EQ(folder->request, c.shown.empty() ? request : shown) << c.what;

    // Two diffs are expected: one over the folder to learn its files, then one over the shown
    // paths. With nothing shown, the second diff and the index listings do not happen.
    std::vector<std::vector<std::string>> diffed{{c.folder.native()}};
    std::vector<std::vector<std::string>> listed;
    if (!c.shown.empty()) {
      // This comparison run uses the default settings, so its Git calls do not end up in the
      // recording checked below.
      EXPECT_EQ(result, acquired(repo, shown)) << c.what;
      std::vector<std::string> paths;
      for (const auto& path : c.shown) paths.push_back(path.native());
      diffed.push_back(paths);
      // Sorted after the copy for the diff was taken: the diff gets the paths in patch order,
      // while the index listings and the identity's entries are in sorted order.
      std::ranges::sort(paths);
      listed = {paths, paths};  // before and after
      ASSERT_TRUE(folder->identity.has_value());
      std::vector<std::string> read;
      for (const auto& entry : folder->identity->worktree) read.push_back(entry.path.native());
      EXPECT_EQ(read, paths) << c.what;
    }
    EXPECT_EQ(diffed_paths(recording), diffed) << c.what;
    EXPECT_EQ(paths_of_calls(recording, "--stage"), listed) << c.what;  // the identity's index listings
  }
}

// Past the file limit the folder's own patch drops files: the paths of the kept ones are all that
// is read, and the diff still says files were left out, though the diff of those paths holds them
// all.
TEST(AcquireExactDiff, AFolderPastTheFileLimitKeepsItsNotice) {
  Repo repo;
  // 100 to 229 makes 130 files, two more than the limit of 128. Numbers of equal length keep the
  // name order the same as the counting order.
  repo.sh(
      "mkdir d && for i in $(seq 100 229); do printf 'x\\n' > d/f$i; done && git add d && git commit -qm d && "
      "for i in $(seq 100 229); do printf 'y\\n' >> d/f$i; done");
  const FolderScope scope{"d", [](std::string_view path) { return path.starts_with("d/"); }};
  auto folder = acquire_folder_diff(repo.path(), worktree(), scope, diff_job_settings(), platform::CancelToken());
  ASSERT_TRUE(folder.has_value()) << folder.error().display();
  EXPECT_EQ(folder->files.size(), kMaxPatchFiles);
  EXPECT_EQ(folder->request.paths.size(), kMaxPatchFiles);
  ASSERT_TRUE(folder->identity.has_value());
  EXPECT_EQ(folder->identity->worktree.size(), kMaxPatchFiles);
  // One notice, carried over from the folder's patch: the second diff names 128 paths and would
  // not report a cut by itself.
  ASSERT_EQ(folder->notices.size(), 1u);
  EXPECT_EQ(folder->notices[0].kind, TruncationNotice::Kind::FileListTruncated);
  EXPECT_EQ(folder->notices[0].value, kMaxPatchFiles);
}

TEST(AcquireExactDiff, CancelledWhileThePatchRuns) {
  Repo repo;
  repo.sh("printf 'one\\n2\\nthree\\n' > a.txt");
  test::TempDir bin;
  GitSettings settings = diff_job_settings();
  // The script sleeps for 30 seconds when one of its arguments is "diff" and passes other calls on
  // to Git, so the identity reads finish and the patch command is the one that hangs.
  settings.program =
      test::write_script(bin, "git", "for a in \"$@\"; do [ \"$a\" = diff ] && sleep 30; done\nexec git \"$@\"\n").string();
  platform::CancelToken cancel;
  // The thread holds a copy of the token; copies share one flag, so raising it here reaches the
  // running command. The jthread joins when the test ends.
  std::jthread canceller([cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel.cancel();
  });
  auto diff = acquire_exact_diff(repo.path(), worktree(), settings, cancel);
  ASSERT_FALSE(diff.has_value());
  EXPECT_EQ(diff.error().display(), "Git command was cancelled");
}

TEST(AcquireExactDiff, CommandLines) {
  const stash::StashKey key{"r", "r", "p", "d", "s", 0};
  // The full argument list, order included. Options for Git itself stand before "diff", and the
  // paths follow "--", so a file named -b is not read as an option.
  EXPECT_EQ(patch_command_args({{"a", "-b"}, {DiffTarget::Worktree{}}, 5, true}),
            (std::vector<std::string>{"-c", "diff.suppressBlankEmpty=false", "--literal-pathspecs", "diff", "--patch",
                                      "--no-ext-diff", "--no-textconv", "--no-color", "--full-index", "--find-renames",
                                      "--find-copies", "--unified=5", "--src-prefix=a/", "--dst-prefix=b/",
                                      "--submodule=short", "--ignore-all-space", "--", "a", "-b"}));
  auto tail = [](std::vector<std::string> args, std::size_t n) {
    return std::vector<std::string>(args.end() - static_cast<std::ptrdiff_t>(n), args.end());
  };
  // Skips the three leading arguments that set the configuration and the literal pathspecs, so the
  // result begins with the subcommand.
  auto head = [](std::vector<std::string> args, std::size_t n) {
    return std::vector<std::string>(args.begin() + 3, args.begin() + 3 + static_cast<std::ptrdiff_t>(n));
  };
  EXPECT_EQ(head(patch_command_args({{}, {DiffTarget::Index{}}, 3, false}), 2),
            (std::vector<std::string>{"diff", "--cached"}));
  EXPECT_EQ(head(patch_command_args({{}, {DiffTarget::Commit{"-x"}}, 3, false}), 5),
            (std::vector<std::string>{"show", "--format=", "--no-show-signature", "--first-parent",
                                      "--diff-merges=first-parent"}));
  // The trailing "--" stays even without paths, so Git cannot take the revision for a file name.
  EXPECT_EQ(tail(patch_command_args({{}, {DiffTarget::Commit{"-x"}}, 3, false}), 3),
            (std::vector<std::string>{"--end-of-options", "-x", "--"}));
  EXPECT_EQ(tail(patch_command_args({{"p"}, {DiffTarget::Range{"a", "b"}}, 3, false}), 5),
            (std::vector<std::string>{"--end-of-options", "a", "b", "--", "p"}));
  const auto stash_args = patch_command_args({{"p"}, {DiffTarget::Stash{key, "base"}}, 3, false});
  // The stash command names the revision last and leaves out the path p of the request, which is
  // why the result is filtered by path afterwards.
  EXPECT_EQ(head(stash_args, 3), (std::vector<std::string>{"stash", "show", "--include-untracked"}));
  EXPECT_EQ(tail(stash_args, 2), (std::vector<std::string>{"--submodule=short", "r"})) << "no paths, no --";
}

}  // namespace
}  // namespace ovix::git::diff
