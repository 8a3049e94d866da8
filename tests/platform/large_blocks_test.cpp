#include "platform/large_blocks.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stop_token>
#include <vector>

namespace ovix::platform {
namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// How many of the pages of [block, block + bytes) are in memory.
std::size_t resident_pages(void* block, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages(bytes / page);
  if (::mincore(block, bytes, pages.data()) != 0) return 0;
  return static_cast<std::size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
}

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

// A warm range is made ahead of its use and handed out from its start; a request it cannot hold
// gets a mapping of its own, and what is left goes when it is cooled.
TEST(LargeBlocks, AWarmRangeIsMadeAheadAndHandedOutFromItsStart) {
  cool_large_blocks();
  warm_large_blocks(5 * kLargeBlock + 1, {});
  ASSERT_EQ(warm_bytes_left(), 6 * kLargeBlock);

  auto* first = static_cast<unsigned char*>(allocate_large_block(2 * kLargeBlock - 5));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(address(first) % kLargeBlock, 0U);
  EXPECT_EQ(warm_bytes_left(), 4 * kLargeBlock);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(resident_pages(first, 2 * kLargeBlock), 2 * kLargeBlock / page) << "its pages were made ahead";
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[2 * kLargeBlock - 1], 0);

  auto* second = static_cast<unsigned char*>(allocate_large_block(kLargeBlock));
  ASSERT_EQ(second, first + 2 * kLargeBlock) << "handed out from the range's start";
  EXPECT_EQ(warm_bytes_left(), 3 * kLargeBlock);
  // Released on its own: the blocks beside it stay.
  EXPECT_TRUE(release_large_block(first));
  second[kLargeBlock - 1] = 9;
  EXPECT_EQ(second[kLargeBlock - 1], 9);

  // More than is left: a mapping of its own, the range untouched.
  auto* own = static_cast<unsigned char*>(allocate_large_block(4 * kLargeBlock));
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(address(own) < address(first) || address(own) >= address(first) + 6 * kLargeBlock);
  EXPECT_EQ(warm_bytes_left(), 3 * kLargeBlock);
  // While blocks are left, warming again makes no second range.
  warm_large_blocks(kLargeBlock, {});
  EXPECT_EQ(warm_bytes_left(), 3 * kLargeBlock);

  cool_large_blocks();
  EXPECT_EQ(warm_bytes_left(), 0U);
  auto* after = static_cast<unsigned char*>(allocate_large_block(kLargeBlock));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after[0], 0);
  EXPECT_EQ(second[kLargeBlock - 1], 9) << "a block handed out outlives the cooling";
  for (void* block : {static_cast<void*>(second), static_cast<void*>(own), static_cast<void*>(after)}) {
    EXPECT_TRUE(release_large_block(block));
  }
}

TEST(LargeBlocks, WarmingStoppedBeforeItBeginsMapsTheRangeButMakesNoPage) {
  cool_large_blocks();
  std::stop_source stop;
  stop.request_stop();
  warm_large_blocks(2 * kLargeBlock, stop.get_token());
  ASSERT_EQ(warm_bytes_left(), 2 * kLargeBlock);
  void* block = allocate_large_block(2 * kLargeBlock);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(resident_pages(block, 2 * kLargeBlock), 0U);
  EXPECT_EQ(warm_bytes_left(), 0U);
  EXPECT_TRUE(release_large_block(block));
  cool_large_blocks();
}

}  // namespace
}  // namespace ovix::platform
