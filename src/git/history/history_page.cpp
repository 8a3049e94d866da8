/*
 * Loads one page of commits by running Git's log for more records than the page holds and parsing
 * the NUL-separated output. load_page gives the same offset and page size to page_arguments and
 * parse_page, which must agree on them for has_more to be right.
 */
#include "git/history/history_page.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "git/records.hpp"

namespace ovix::git::history {

std::vector<std::string> page_arguments(std::size_t offset, std::size_t page_size) {
  const std::size_t wanted = std::max<std::size_t>(page_size, 1);
  // Adding one to the largest size_t would wrap to 0 and ask for no commits, so that value stays
  // as it is. A page size of 50 asks for 51, and 0 asks for 2.
  const std::size_t max_count = wanted == std::numeric_limits<std::size_t>::max() ? wanted : wanted + 1;
  return {"log",
          "--all",
          "--topo-order",
          "--date-order",
          "--decorate=full",
          "--no-show-signature",
          "-z",
          "--skip=" + std::to_string(offset),
          "--max-count=" + std::to_string(max_count),
          "--format=%H%x00%P%x00%D%x00%an%x00%aI%x00%s"};
}

std::expected<HistoryPage, GitReadError> parse_page(std::string_view output, std::size_t offset,
                                                    std::size_t page_size) {
  HistoryPage page;
  page.offset = offset;
  if (output.empty()) return page;

  std::vector<std::string_view> fields = split_nul_fields(output);
  // Every record ends with a NUL under -z, which leaves one empty field after the last record.
  if (fields.back().empty()) fields.pop_back();
  if (fields.size() % kLogRecordFields != 0) return std::unexpected(GitReadError::malformed(kRecordFieldsMissing));

  const std::size_t records = fields.size() / kLogRecordFields;
  // The page size can be far larger than the output, so the smaller count bounds the allocation.
  page.commits.reserve(std::min(records, page_size));
  for (std::size_t r = 0; r < records; ++r) {
    auto commit = parse_commit(std::span(fields).subspan(r * kLogRecordFields, kLogRecordFields));
    if (!commit) return std::unexpected(std::move(commit.error()));
    // A record past the page is still parsed, so a malformed one fails the whole page although it
    // would not be kept.
    if (r < page_size) page.commits.push_back(std::move(*commit));
  }
  page.has_more = records > page_size;
  return page;
}

std::expected<HistoryPage, GitReadError> load_page(const std::filesystem::path& repository, std::size_t offset,
                                                   std::size_t page_size, const GitSettings& settings,
                                                   const platform::CancelToken& cancel) {
  auto output = run(settings, GitCommand::make(repository, page_arguments(offset, page_size)), cancel);
  if (!output) return std::unexpected(GitReadError::git(std::move(output.error())));
  return parse_page(output->stdout_bytes, offset, page_size);
}

}  // namespace ovix::git::history
