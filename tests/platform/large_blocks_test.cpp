#include "platform/large_blocks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ovix::platform {
namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(LargeBlocks, ABlockStartsOnAHugePageAndHoldsWholeHugePages) {
  const std::size_t held_before = large_blocks_held();
  struct Case {
    std::size_t asked;
    std::size_t usable;  // what the block must hold: the request rounded up to whole huge pages
  };
  const Case cases[] = {
      {1, kLargeBlock},
      {kLargeBlock - 1, kLargeBlock},
      {kLargeBlock, kLargeBlock},
      {kLargeBlock + 1, 2 * kLargeBlock},
      {5 * kLargeBlock + 123, 6 * kLargeBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto* block = static_cast<unsigned char*>(allocate_large_block(c.asked));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(address(block) % kLargeBlock, 0U);
    EXPECT_EQ(large_blocks_held(), held_before + 1);
    // Fresh and writable to the last byte of its last page.
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[c.usable - 1], 0);
    block[0] = 1;
    block[c.usable - 1] = 2;
    EXPECT_TRUE(release_large_block(block));
    EXPECT_EQ(large_blocks_held(), held_before);
    EXPECT_FALSE(release_large_block(block)) << "a block is released once";
  }
}

TEST(LargeBlocks, OnlyABlockHeldHereIsReleased) {
  auto* block = static_cast<unsigned char*>(allocate_large_block(3 * kLargeBlock));
  ASSERT_NE(block, nullptr);
  block[kLargeBlock] = 7;
  void* from_malloc = std::malloc(64);
  ASSERT_NE(from_malloc, nullptr);
  const std::size_t held = large_blocks_held();

  EXPECT_FALSE(release_large_block(nullptr));
  EXPECT_FALSE(release_large_block(from_malloc));
  // A huge page inside the block is aligned as a block is, but is not one.
  EXPECT_FALSE(release_large_block(block + kLargeBlock));
  EXPECT_EQ(large_blocks_held(), held);
  EXPECT_EQ(block[kLargeBlock], 7) << "the block is still mapped";

  std::free(from_malloc);
  EXPECT_TRUE(release_large_block(block));
}

TEST(LargeBlocks, PastTheMostHeldItAnswersNullAndAFreedPlaceIsTakenAgain) {
  // Address space only: nothing is written, so no page is made.
  std::vector<void*> blocks;
  while (void* block = allocate_large_block(1)) {
    blocks.push_back(block);
    ASSERT_LT(blocks.size(), 100'000U) << "the table of blocks has no end";
  }
  EXPECT_GE(blocks.size(), 256U);
  const std::size_t held = large_blocks_held();
  // A place freed in the table is taken again.
  ASSERT_TRUE(release_large_block(blocks.back()));
  blocks.pop_back();
  void* again = allocate_large_block(kLargeBlock);
  ASSERT_NE(again, nullptr);
  blocks.push_back(again);
  EXPECT_EQ(large_blocks_held(), held);
  for (void* block : blocks) EXPECT_TRUE(release_large_block(block));
}

TEST(LargeBlocks, AnArrayOfHalfALargeBlockOrMoreIsReservedAsOne) {
  struct Case {
    std::size_t count;
    std::size_t element_bytes;
    std::size_t reserved;
  };
  const Case cases[] = {
      {0, 16, 0},
      {1000, 16, 1000},  // small: as asked
      {kLargeBlock / 2 / 16 - 1, 16, kLargeBlock / 2 / 16 - 1},
      {kLargeBlock / 2 / 16, 16, kLargeBlock / 16},  // half a large block: one whole
      {100'000, 16, kLargeBlock / 16},
      {kLargeBlock / 16, 16, kLargeBlock / 16},          // exactly one
      {kLargeBlock / 16 + 1, 16, kLargeBlock / 16 + 1},  // past one: as asked
      {50'000, 24, (kLargeBlock + 23) / 24},             // rounded up so the block is not short of one
      {10, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.element_bytes);
    EXPECT_EQ(large_block_reservation(c.count, c.element_bytes), c.reserved);
    if (c.reserved != c.count) {
      EXPECT_GE(c.reserved * c.element_bytes, kLargeBlock);
    }
  }
}

}  // namespace
}  // namespace ovix::platform
