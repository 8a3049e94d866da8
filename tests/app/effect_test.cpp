/*
 * Checks that effects compare as values, by their alternative and its fields, and that push_effect
 * keeps effects in the order they were pushed.
 */
#include <gtest/gtest.h>

#include "app/effect.hpp"

namespace ovix::app {
namespace {

using E = Effect;
constexpr model::DiscoveryGeneration kGeneration{4};

TEST(Effect, ComparesEveryField) {
  const Effect a{E::LoadCommitFiles{"/wt", "/wt", "abc", kGeneration, 5}};
  EXPECT_EQ(a, (Effect{E::LoadCommitFiles{"/wt", "/wt", "abc", kGeneration, 5}}));
  EXPECT_NE(a, (Effect{E::LoadCommitFiles{"/wt", "/wt", "abc", kGeneration, 6}}));
  EXPECT_NE(a, (Effect{E::LoadCommitFiles{"/wt", "/wt", "abd", kGeneration, 5}}));
  // The field values match those of a, so only the alternative tells the two apart.
  EXPECT_NE(a, (Effect{E::LoadCommitDetails{"/wt", "/wt", "abc", kGeneration, 5}}));
  EXPECT_NE((Effect{E::Quit{}}), (Effect{E::Suspend{}}));
}

TEST(Effect, PushAppendsAtTheEnd) {
  // The list starts non-empty to show that pushing leaves earlier effects in front.
  Effects list{{E::Redraw{}}};
  push_effect(list, {E::CancelDiff{}});
  push_effect(list, {E::Quit{}});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].is<E::Redraw>());
  EXPECT_TRUE(list[1].is<E::CancelDiff>());
  EXPECT_TRUE(list[2].is<E::Quit>());
}

}  // namespace
}  // namespace ovix::app
