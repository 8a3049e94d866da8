// Whole contents: usable ids, the blob list, the fingerprint, and the per-side specs that a
// failed batch falls back to, on a real repository.
#include <gtest/gtest.h>

#include "git/diff/acquire_exact_diff.hpp"
#include "git/diff/content_fingerprint.hpp"
#include "git/diff/whole_contents.hpp"
#include "support/git_repo.hpp"

namespace ovix::git::diff {
namespace {

// Puts the text behind a shared pointer to a const string, the form in which a Text state holds
// its bytes.
SharedBytes bytes(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

TEST(WholeContents, UsableIds) {
  // An id is usable at its full length of 40 or 64 hex digits in either case. All zeros is Git's
  // way of writing that a side has no object, so there is nothing to read for it.
  const std::pair<std::string, bool> cases[] = {
      {std::string(40, 'a'), true},  {std::string(64, 'F'), true},   {std::string(39, 'a'), false},
      {std::string(41, 'a'), false}, {std::string(40, '0'), false},  {std::string(64, '0'), false},
      {std::string(39, 'a') + "g", false}, {"abc1234", false},
  };
  for (const auto& [id, usable] : cases) EXPECT_EQ(is_usable_object_id(id), usable) << id;
}

TEST(WholeContents, BlobList) {
  const std::string a(40, 'a'), b(40, 'b'), c(40, 'c'), zero(40, '0');
  // A path left out stays unset in the file, which makes it an added or a deleted one.
  auto file = [](std::optional<std::string> old_path, std::optional<std::string> new_path, std::string old_id,
                 std::string new_id) {
    DiffFile f;
    if (old_path) f.old_path = *old_path;
    if (new_path) f.new_path = *new_path;
    f.old_id = std::move(old_id);
    f.new_id = std::move(new_id);
    return f;
  };
  // In order: two changed files, one added, one deleted, and one whose ids are shortened and so
  // cannot be used. Several ids occur twice, so the results show that repeats are dropped.
  std::vector<DiffFile> files{file("x", "x", a, b), file("y", "y", b, c), file(std::nullopt, "z", zero, a),
                              file("w", std::nullopt, c, zero), file("s", "s", "abc", "def")};
  // The ids d and e are well formed, so only the special kind can keep them out of the lists.
  DiffFile binary = file("bin", "bin", std::string(40, 'd'), std::string(40, 'e'));
  binary.special = SpecialKind{SpecialKind::Binary{"Binary files differ"}};
  files.push_back(binary);

  // Old before new, file by file: x gives a and b, y adds only c, and z and w bring nothing new.
  EXPECT_EQ(blob_list({{}, {DiffTarget::Index{}}, 3, false}, files), (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(blob_list({{}, {DiffTarget::Worktree{}}, 3, false}, files), (std::vector<std::string>{a, b, c}))
      << "old sides only";
  // Only new sides are left: b from x, c from y, a from z. The order is that of first use, not
  // sorted.
  EXPECT_EQ(blob_list({{}, {DiffTarget::Stash{{}, std::nullopt}}, 3, false}, files), (std::vector<std::string>{b, c, a}))
      << "a stash without base has no old sides";
}

TEST(WholeContents, Fingerprints) {
  const ContentState text{ContentState::Text{bytes("abc")}};
  EXPECT_EQ(content_fingerprint(text), content_fingerprint({ContentState::Text{bytes("abc")}}));
  EXPECT_NE(content_fingerprint(text), content_fingerprint({ContentState::Text{bytes("abd")}}));
  // The state itself is part of the fingerprint, so no text, not even one spelled like a state's
  // name with an end mark, may pass for an absent file.
  EXPECT_NE(content_fingerprint({ContentState::Text{bytes("absent\xff")}}), content_fingerprint({ContentState::Absent{}}));
  EXPECT_TRUE(content_fingerprint({ContentState::Absent{}}).has_value());
  // The size is part of the fingerprint of a file that is too large.
  EXPECT_NE(content_fingerprint({ContentState::TooLarge{1}}), content_fingerprint({ContentState::TooLarge{2}}));
  // These three states say nothing about what the contents are. They get no fingerprint at all, so
  // that two of them are not taken for equal contents.
  EXPECT_EQ(content_fingerprint({ContentState::Missing{}}), std::nullopt);
  EXPECT_EQ(content_fingerprint({ContentState::Error{"x"}}), std::nullopt);
  EXPECT_EQ(content_fingerprint({ContentState::UnavailableForTarget{}}), std::nullopt);
  // Written out: SipHash-1-3 over the length as 8 bytes and the bytes.
  StableHasher expected;
  // The length 3 takes eight bytes and the text three, which makes the 11 given here.
  expected.write_raw(std::string("\x03\0\0\0\0\0\0\0abc", 11));
  EXPECT_EQ(content_fingerprint(text), expected.finish());
}

TEST(WholeContents, SidesWithoutTheBatch) {
  test::GitRepo repo;
  // The stash takes the changed x and, through -u, the untracked new.txt. After that "1:x" holds
  // "one" in HEAD, "two" in the index and "three" on disk, so each text tells which place was
  // read.
  repo.sh("printf 'one\\n' > '1:x' && printf 'stage\\n' > x && git add -A && git commit -qm one && "
          "printf 'u\\n' > new.txt && printf 'x\\n' >> x && git stash push -q -u && "
          "printf 'two\\n' > '1:x' && git add '1:x' && printf 'three\\n' > '1:x'");
  const GitSettings settings = diff_job_settings();
  const platform::CancelToken cancel;
  // Empty batch results, so no side can be answered from them.
  const ContentResults none;
  DiffFile file;
  // To Git ":1:x" means stage 1 of a file x. This name comes out right only if the stage is
  // written before it.
  file.old_path = "1:x";
  file.new_path = "1:x";
  auto text = [](const ContentState& state) {
    return state.kind() == ContentState::Kind::Text ? *std::get<ContentState::Text>(state.value).bytes : "?";
  };
  // Without ids every side comes from `show`; stage 0 is named, so "1:x" is the file.
  auto index = object_specs_for_file(repo.path(), {{}, {DiffTarget::Index{}}, 3, false}, file, none, settings, cancel);
  // For the index the old side is HEAD; for the worktree, below, the old side is the index and the
  // new one the file on disk.
  EXPECT_EQ(text(index.old_side), "one\n");
  EXPECT_EQ(text(index.new_side), "two\n");
  auto worktree =
      object_specs_for_file(repo.path(), {{}, {DiffTarget::Worktree{}}, 3, false}, file, none, settings, cancel);
  EXPECT_EQ(text(worktree.old_side), "two\n");
  EXPECT_EQ(text(worktree.new_side), "three\n");

  // A stash's untracked file is in its third parent.
  const std::string revision = repo.git("rev-parse stash@{0}").substr(0, 40);
  // The first parent of a stash is the commit it was made on. The cut to 40 characters drops the
  // line break that git prints.
  const std::string base = repo.git("rev-parse stash@{0}^1").substr(0, 40);
  DiffFile untracked;
  untracked.new_path = "new.txt";
  // Named, not a temporary: g++ 12 at -O3 takes the temporary's strings for uninitialized.
  const DiffTarget::Stash stash_target{{revision, revision, "", "", "", 0}, base};
  const DiffRequest stash{{}, {stash_target}, 3, false};
  auto stashed = object_specs_for_file(repo.path(), stash, untracked, none, settings, cancel);
  // The file has no old path, so its old side is absent.
  EXPECT_EQ(stashed.old_side, ContentState{ContentState::Absent{}});
  EXPECT_EQ(text(stashed.new_side), "u\n");
  // Here there is an old path, but the base has no such file. That is Missing, not Absent:
  // something was expected and not found.
  DiffFile gone;
  gone.old_path = "nowhere";
  EXPECT_EQ(object_specs_for_file(repo.path(), stash, gone, none, settings, cancel).old_side,
            ContentState{ContentState::Missing{}});

  platform::CancelToken cancelled;
  cancelled.cancel();
  // HEAD does hold x, so the error comes from the token and not from a failed lookup.
  EXPECT_EQ(show_object(repo.path(), "HEAD:x", settings, cancelled), ContentState{ContentState::Error{"cancelled"}});
  // The token is still cancelled. A read would end in the "cancelled" error, so this result shows
  // that a special file is settled without one.
  DiffFile binary = file;
  binary.special = SpecialKind{SpecialKind::CombinedMerge{}};
  auto unavailable = object_specs_for_file(repo.path(), {{}, {DiffTarget::Index{}}, 3, false}, binary, none, settings,
                                           cancelled);
  EXPECT_EQ(unavailable.new_side, ContentState{ContentState::UnavailableForTarget{}});
}

}  // namespace
}  // namespace ovix::git::diff
