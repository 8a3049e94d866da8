#pragma once

// One page of the commit history of all refs, in graph order.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/runner.hpp"
#include "git/history/commit.hpp"
#include "git/load_failure.hpp"

namespace ovix::git::history {

struct HistoryPage {
  std::vector<Commit> commits;  // at most the requested page size, in Git's order
  std::size_t offset = 0;       // commits skipped before this page, as requested
  bool has_more = false;        // Git listed more commits than the page size

  friend bool operator==(const HistoryPage&, const HistoryPage&) = default;
};

// The log arguments of one page: one commit more than the page (at least one) is asked for, so
// the extra one tells whether more history exists.
std::vector<std::string> page_arguments(std::size_t offset, std::size_t page_size);

// Reads the standard output of the log command of `page_arguments`.
std::expected<HistoryPage, GitReadError> parse_page(std::string_view output, std::size_t offset,
                                                    std::size_t page_size);

std::expected<HistoryPage, GitReadError> load_page(const std::filesystem::path& repository, std::size_t offset,
                                                   std::size_t page_size, const GitSettings& settings,
                                                   const platform::CancelToken& cancel);

}  // namespace ovix::git::history
