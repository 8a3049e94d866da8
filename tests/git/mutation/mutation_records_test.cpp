/*
 * Pins the wording shown for each mutation stage and the equality of hunk plans. Two plans are
 * equal when identity, paths and patch content agree, whichever string object holds the patch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"

namespace ovix::git::mutation {
namespace {

TEST(MutationStageText, EveryStage) {
  EXPECT_EQ(mutation_stage_text(MutationStage::VerifyingExactScope), "verifying exact scope");
  EXPECT_EQ(mutation_stage_text(MutationStage::CheckingGeneratedPatch), "checking generated patch");
  EXPECT_EQ(mutation_stage_text(MutationStage::WritingCommitMessage), "writing secure commit message");
  EXPECT_EQ(mutation_stage_text(MutationStage::ApplyingMutation), "applying mutation");
}

TEST(HunkPlanEquality, PatchesCompareByTheirBytes) {
  const auto plan = [](std::shared_ptr<const std::string> patch) {
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow,
    // and a, b and c are such digits.
    return HunkPlan{identity::IndexIdentity{"\x01" "abc\n", "100644 x 0\tf", {}}, {"f"}, std::move(patch)};
  };
  const auto patch = std::make_shared<const std::string>("@@ -1 +1 @@\n-a\n+b\n");
  EXPECT_EQ(plan(patch), plan(patch));
  // The second pointer owns a copy, so comparing addresses, as shared_ptr does by default, would
  // fail here.
  EXPECT_EQ(plan(patch), plan(std::make_shared<const std::string>(*patch)));
  EXPECT_NE(plan(patch), plan(std::make_shared<const std::string>("@@ -1 +1 @@\n-a\n+c\n")));
  EXPECT_NE(plan(patch), plan(nullptr));
  EXPECT_NE(plan(nullptr), plan(patch));
  EXPECT_EQ(plan(nullptr), plan(nullptr));

  // The patch pointer is the same in both plans, so only the changed field can make them differ.
  auto other_identity = plan(patch);
  other_identity.expected_identity.index += "x";
  EXPECT_NE(plan(patch), other_identity);
  auto other_paths = plan(patch);
  other_paths.identity_paths.push_back("g");
  EXPECT_NE(plan(patch), other_paths);
}

}  // namespace
}  // namespace ovix::git::mutation
