// Presentation records and cache keys: equality as the caches need it.
#include <gtest/gtest.h>

#include "diff/cache_keys.hpp"
#include "diff/prepared_diff.hpp"
#include "diff/presentation.hpp"

namespace ovix::diff {
namespace {

using git::diff::DiffRequest;
using git::diff::DiffTarget;

// The single file entry has id 11, old fingerprint 1 and new fingerprint 2. The two fingerprints
// differ so that a mix-up of the slots shows.
SyntaxCacheKey key(std::string repository, std::uint64_t generation) {
  return {{std::move(repository), DiffRequest{{"a.rs"}, {DiffTarget::Index{}}, 3, false}, generation},
          {{11, git::diff::Language::Rust, 1, 2}}};
}

TEST(DiffCacheKeys, EveryFieldCounts) {
  EXPECT_EQ(key("/repo", 1), key("/repo", 1));
  EXPECT_NE(key("/repo", 1), key("/repo", 2)) << "a reloaded repository misses";
  EXPECT_NE(key("/repo", 1), key("/repo/", 1)) << "the repository path compares byte for byte";
  SyntaxCacheKey changed = key("/repo", 1);
  // Replaces the value 2, so an absent fingerprint has to compare unequal to a present one.
  changed.files[0].new_fingerprint = std::nullopt;
  EXPECT_NE(key("/repo", 1), changed);
  changed = key("/repo", 1);
  changed.files[0].language = std::nullopt;
  EXPECT_NE(key("/repo", 1), changed);
}

TEST(DiffCacheKeys, HashesFollowEveryFieldThroughOneWriter) {
  const SyntaxCacheKey base = key("/repo", 1);
  EXPECT_EQ(stable_hash(base), stable_hash(key("/repo", 1)));
  EXPECT_EQ(std::hash<SyntaxCacheKey>{}(base), stable_hash(base));
  // `std::hash` has to agree with `stable_hash` for the inner key as well as for the whole key.
  EXPECT_EQ(std::hash<DiffCacheKey>{}(base.diff_key), stable_hash(base.diff_key));

  // Nine copies of the base, each changed in one place below. The first four edits touch
  // `diff_key`, the other five touch `files`.
  std::vector<SyntaxCacheKey> changed(9, base);
  changed[0].diff_key.repository = "/repo/";
  changed[1].diff_key.context_generation = 2;
  changed[2].diff_key.request.paths = {"a.rs", "b.rs"};
  changed[3].diff_key.request.ignore_whitespace = true;
  changed[4].files[0].file_id = 12;
  changed[5].files[0].language = std::nullopt;
  changed[6].files[0].old_fingerprint = std::nullopt;
  changed[7].files[0].new_fingerprint = 1;  // the old fingerprint's value, in the other slot
  // Repeats an entry that is already there, so the hash has to depend on how many files there are
  // as well as on their values.
  changed[8].files.push_back(base.files[0]);
  for (std::size_t k = 0; k < changed.size(); ++k) {
    // Stops if an edit left the key equal to the base, since equal keys must hash equally and the
    // next check would then mislead.
    ASSERT_NE(changed[k], base) << k;
    EXPECT_NE(stable_hash(changed[k]), stable_hash(base)) << k;
    // True for indexes 0 to 3 only; the file edits leave the inner key, and so its hash, as it
    // was.
    if (changed[k].diff_key != base.diff_key) {
      EXPECT_NE(stable_hash(changed[k].diff_key), stable_hash(base.diff_key)) << k;
    }
  }
}

TEST(DiffPresentationRecord, RowsCompareByValue) {
  // Each call allocates a new vector, so two results never share a pointer. The equality below
  // therefore holds only if the comparison looks through the pointer at the rows.
  auto rows = [](std::string text) {
    return std::make_shared<const std::vector<DiffRow>>(
        std::vector<DiffRow>{{1, std::nullopt, std::move(text), {}, {}, std::nullopt, std::nullopt, RowKind::FileHeader}});
  };
  const PresentationOptions options{key("/repo", 1), true, false};
  const DiffPresentation a{options, rows("a.rs · modified"), 0};
  EXPECT_EQ(a, (DiffPresentation{options, rows("a.rs · modified"), 0}));
  EXPECT_NE(a, (DiffPresentation{options, rows("a.rs · added"), 0}));
  EXPECT_NE(a, (DiffPresentation{{key("/repo", 1), false, false}, rows("a.rs · modified"), 0}));
}

}  // namespace
}  // namespace ovix::diff
