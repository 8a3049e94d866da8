/*
 * Parses the kernel's smaps text into `Mapping` records and answers questions about them.
 * `mappings` starts a record at each address-range line and adds the detail lines that follow to
 * the newest one.
 */
#include "support/smaps.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ovix::test {

// The end address is exclusive, as in smaps, so adjoining mappings never both hold an address.
bool Mapping::holds(const void* at) const {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  return address >= start && address < end;
}

bool Mapping::advised_huge() const { return std::ranges::find(flags, "hg") != flags.end(); }

std::vector<Mapping> mappings(pid_t pid) {
  std::ifstream smaps(pid == 0 ? std::string("/proc/self/smaps") : "/proc/" + std::to_string(pid) + "/smaps");
  std::vector<Mapping> all;
  std::string line;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first.empty()) continue;
    // Detail lines begin with a name ending in a colon, such as "Rss:"; a range does not.
    if (first.back() != ':') {
      // A mapping's first line: "start-end perms offset device inode [path]".
      const auto dash = first.find('-');
      if (dash == std::string::npos) continue;
      Mapping mapping;
      mapping.start = std::stoull(first.substr(0, dash), nullptr, 16);
      mapping.end = std::stoull(first.substr(dash + 1), nullptr, 16);
      all.push_back(mapping);
    } else if (!all.empty()) {
      // Takes the number and leaves the "kB" unit unread.
      if (first == "Rss:") fields >> all.back().rss_kib;
      if (first == "AnonHugePages:") fields >> all.back().anon_huge_pages_kib;
      if (first == "VmFlags:") {
        for (std::string flag; fields >> flag;) all.back().flags.push_back(flag);
      }
    }
  }
  return all;
}

// The result points into `all` and is valid only while that vector lives unchanged.
const Mapping* mapping_holding(const std::vector<Mapping>& all, const void* at) {
  const auto found = std::ranges::find_if(all, [&](const Mapping& mapping) { return mapping.holds(at); });
  return found == all.end() ? nullptr : &*found;
}

bool huge_pages_available() {
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(enabled, modes);
  // The active mode is the bracketed one: "always [madvise] never" passes, "always madvise
  // [never]" does not.
  return !modes.empty() && modes.find("[never]") == std::string::npos;
}

}  // namespace ovix::test
