#include "platform/large_blocks.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/smaps.hpp"

namespace ovix::platform {
namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// An array of half a huge page or more is a mapping of its own, on a huge-page boundary, in whole
// huge pages, advised for huge pages, and unmapped when given back; a smaller one is the heap's.
TEST(HugePageAllocator, ALargeArrayIsAMappingOfItsOwnAdvisedForHugePages) {
  using Row = std::array<std::uint64_t, 8>;  // 64 bytes, as a status entry
  constexpr std::size_t kPerHugePage = kHugePage / sizeof(Row);
  struct Case {
    std::size_t count;
    std::size_t mapped;  // the mapping's length; 0 for the heap
  };
  const Case cases[] = {
      {1, 0},
      {kPerHugePage / 2 - 1, 0},
      {kPerHugePage / 2, kHugePage},  // half a huge page: a whole one
      {kPerHugePage, kHugePage},
      {kPerHugePage + 1, 2 * kHugePage},
      {5 * kPerHugePage + 3, 6 * kHugePage},
  };
  HugePageAllocator<Row> allocator;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Row* rows = allocator.allocate(c.count);
    ASSERT_NE(rows, nullptr);
    rows[0][0] = 1;
    rows[c.count - 1][7] = 2;
    const auto all = test::mappings();
    const test::Mapping* mapping = test::mapping_holding(all, rows);
    ASSERT_NE(mapping, nullptr);
    if (c.mapped == 0) {
      EXPECT_NE(mapping->start, address(rows)) << "a small array is not a mapping of its own";
    } else {
      EXPECT_EQ(address(rows) % kHugePage, 0U);
      EXPECT_EQ(mapping->start, address(rows));
      EXPECT_EQ(mapping->end, address(rows) + c.mapped);
      if (test::huge_pages_available()) {
        EXPECT_TRUE(mapping->advised_huge());
      }
      // Zero-filled and writable to the end of its last huge page.
      auto* bytes = reinterpret_cast<unsigned char*>(rows);
      EXPECT_EQ(bytes[c.mapped - 1], 0);
      bytes[c.mapped - 1] = 3;
    }
    allocator.deallocate(rows, c.count);
    if (c.mapped != 0) {
      EXPECT_EQ(test::mapping_holding(test::mappings(), rows), nullptr) << "unmapped";
    }
  }
}

// A vector of the allocator grows, copies and shrinks across the line between the heap and a
// mapping, keeping its elements (the sanitizer build checks every heap block's size).
TEST(HugePageAllocator, AVectorKeepsItsElementsAcrossHeapAndMapping) {
  HugePageVector<std::uint32_t> numbers;
  for (std::uint32_t i = 0; i < kHugePage; ++i) numbers.push_back(i);
  EXPECT_EQ(address(numbers.data()) % kHugePage, 0U);
  HugePageVector<std::uint32_t> copy = numbers;
  numbers.resize(10);
  numbers.shrink_to_fit();
  EXPECT_EQ(copy.size(), kHugePage);
  for (std::uint32_t i = 0; i < kHugePage; i += 4099) ASSERT_EQ(copy[i], i);
  EXPECT_EQ(numbers.back(), 9U);
}

// Only the whole huge pages inside a heap block are advised; a block holding none is left alone.
TEST(HugePageAdvice, TheWholeHugePagesInsideABlockAreAdvised) {
  if (!test::huge_pages_available()) GTEST_SKIP() << "no transparent huge pages here";
  for (const std::size_t bytes : {5 * kHugePage + 12345, kHugePage + 4096, kHugePage / 2}) {
    SCOPED_TRACE(bytes);
    void* block = std::malloc(bytes);
    ASSERT_NE(block, nullptr);
    advise_huge_pages(block, bytes);
    const std::uintptr_t first = (address(block) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (address(block) + bytes) & ~(kHugePage - 1);
    std::uintptr_t advised_start = 0;
    std::uintptr_t advised_end = 0;
    for (const auto& mapping : test::mappings()) {
      if (!mapping.advised_huge() || mapping.end <= address(block) || mapping.start >= address(block) + bytes) continue;
      if (advised_start == 0) advised_start = mapping.start;
      advised_end = mapping.end;
    }
    if (last > first) {
      EXPECT_EQ(advised_start, first);
      EXPECT_EQ(advised_end, last);
    } else {
      EXPECT_EQ(advised_start, 0U) << "no whole huge page inside";
    }
    std::free(block);
  }
}

TEST(PopulatePages, TheRangeIsResidentBeforeItIsWritten) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t bytes = 16 * page;
  auto resident_pages = [&](void* range) {
    std::vector<unsigned char> resident(bytes / page);
    if (::mincore(range, bytes, resident.data()) != 0) return std::size_t{0};
    return static_cast<std::size_t>(std::ranges::count_if(resident, [](unsigned char p) { return p & 1; }));
  };
  void* range = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(range, MAP_FAILED);
  EXPECT_EQ(resident_pages(range), 0U);
  populate_pages(range, bytes);
  const std::size_t made = resident_pages(range);
  // Whether the kernel populates at all (Linux 5.14): asked directly, on one page of the range.
  constexpr int kPopulateWrite = 23;
  const bool populates = ::madvise(range, page, kPopulateWrite) == 0;
  ::munmap(range, bytes);
  if (!populates) GTEST_SKIP() << "this kernel does not populate ranges";
  EXPECT_EQ(made, bytes / page);
}

}  // namespace
}  // namespace ovix::platform
