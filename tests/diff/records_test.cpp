// Presentation records and cache keys: equality as the caches need it.
#include <gtest/gtest.h>

#include "diff/cache_keys.hpp"
#include "diff/prepared_diff.hpp"
#include "diff/presentation.hpp"

namespace ovix::diff {
namespace {

using git::diff::DiffRequest;
using git::diff::DiffTarget;

SyntaxCacheKey key(std::string repository, std::uint64_t generation) {
  return {{std::move(repository), DiffRequest{{"a.rs"}, {DiffTarget::Index{}}, 3, false}, generation},
          {{11, git::diff::Language::Rust, 1, 2}}};
}

TEST(DiffCacheKeys, EveryFieldCounts) {
  EXPECT_EQ(key("/repo", 1), key("/repo", 1));
  EXPECT_NE(key("/repo", 1), key("/repo", 2)) << "a reloaded repository misses";
  EXPECT_NE(key("/repo", 1), key("/repo/", 1)) << "the repository path compares byte for byte";
  SyntaxCacheKey changed = key("/repo", 1);
  changed.files[0].new_fingerprint = std::nullopt;
  EXPECT_NE(key("/repo", 1), changed);
  changed = key("/repo", 1);
  changed.files[0].language = std::nullopt;
  EXPECT_NE(key("/repo", 1), changed);
}

TEST(DiffPresentationRecord, RowsCompareByValue) {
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
