/*
 * Checks a counter whose tag makes each kind of generation a type of its own. The static_asserts
 * settle while compiling which types may mix, so a wrong conversion stops the build; the tests
 * then cover counting and ordering.
 */
#include "platform/generation.hpp"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace ovix::platform {
namespace {

// The tags are declared and never defined: they only tell the two Generation types apart.
struct LoadTag;
struct DiffTag;
using LoadGeneration = Generation<LoadTag>;
using DiffGeneration = Generation<DiffTag>;

// Two kinds never meet: no comparison, no conversion, no implicit number.
static_assert(!std::equality_comparable_with<LoadGeneration, DiffGeneration>);
static_assert(!std::three_way_comparable_with<LoadGeneration, DiffGeneration>);
static_assert(!std::is_convertible_v<LoadGeneration, DiffGeneration>);
static_assert(!std::is_assignable_v<LoadGeneration&, DiffGeneration>);
static_assert(!std::is_convertible_v<std::uint64_t, LoadGeneration>);
static_assert(!std::is_convertible_v<LoadGeneration, std::uint64_t>);
static_assert(std::totally_ordered<LoadGeneration>);

TEST(Generation, NextCountsUpFromZero) {
  // Being constexpr, a default-made generation has to start at 0 and be countable at compile time.
  constexpr LoadGeneration first;
  static_assert(first.value() == 0);
  static_assert(first.next().value() == 1);
  EXPECT_EQ(LoadGeneration{41}.next(), LoadGeneration{42});
  EXPECT_EQ(LoadGeneration{41}.next().next().value(), 43u);
}

TEST(Generation, NewerComparesGreater) {
  const LoadGeneration sent{7};
  const LoadGeneration newest = sent.next();
  EXPECT_LT(sent, newest);
  EXPECT_GT(newest, sent);
  EXPECT_NE(sent, newest);
  EXPECT_EQ(newest, LoadGeneration{8});
  // 7 against 8 gives less, and the comparison category is strong: equal means the same value.
  EXPECT_EQ(sent <=> newest, std::strong_ordering::less);
  EXPECT_EQ(newest <=> LoadGeneration{8}, std::strong_ordering::equal);
  // Ordered by value, not by the order of creation.
  EXPECT_LT(LoadGeneration{2}, LoadGeneration{0xffff'ffff'0000'0000u});
}

}  // namespace
}  // namespace ovix::platform
