#pragma once

// The mappings of a process as /proc/PID/smaps lists them, for tests of what memory is held and
// how it is backed.

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <vector>

namespace ovix::test {

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  long rss_kib = 0;
  long anon_huge_pages_kib = 0;    // AnonHugePages: resident in huge pages
  std::vector<std::string> flags;  // VmFlags: "hg" once advised for huge pages

  bool holds(const void* at) const;
  bool advised_huge() const;
};

// Every mapping of process `pid` (this one by default); none when smaps cannot be read.
std::vector<Mapping> mappings(pid_t pid = 0);

// The mapping holding `at`, or null.
const Mapping* mapping_holding(const std::vector<Mapping>& all, const void* at);

// Whether the kernel can back memory with transparent huge pages at all.
bool huge_pages_available();

}  // namespace ovix::test
