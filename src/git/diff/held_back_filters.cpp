/*
 * Decides whether the files to be compared need a filter driver that is held back.
 * check_held_back_filters asks Git for each path's "filter" attribute, and held_back_filter_uses
 * turns the reply into the affected paths and drivers. A reply that breaks the expected shape
 * counts as a hit for everything asked, so doubt holds the comparison back rather than letting it
 * through.
 */
#include "git/diff/held_back_filters.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "git/command/runner.hpp"

namespace ovix::git::diff {

namespace {

std::optional<DiffError::FiltersHeldBack> everything(std::span<const std::filesystem::path> asked,
                                                     const repository::HeldBack& held_back) {
  return DiffError::FiltersHeldBack{{asked.begin(), asked.end()}, held_back.filters};
}

}  // namespace

std::optional<DiffError::FiltersHeldBack> held_back_filter_uses(std::string_view output,
                                                                std::span<const std::filesystem::path> asked,
                                                                const repository::HeldBack& held_back) {
  DiffError::FiltersHeldBack found;
  std::vector<std::string_view> fields;
  while (!output.empty()) {
    const std::size_t end = output.find('\0');
    // Text left after the last NUL means a cut-off reply, and even the complete records before it
    // are then not relied on.
    if (end == std::string_view::npos) return everything(asked, held_back);
    fields.push_back(output.substr(0, end));
    output.remove_prefix(end + 1);
  }
  if (fields.size() % 3 != 0) return everything(asked, held_back);
  for (std::size_t i = 0; i < fields.size(); i += 3) {
    if (fields[i + 1] != "filter") return everything(asked, held_back);
    const std::string_view driver = fields[i + 2];
    if (!held_back.holds_filter(driver)) continue;
    found.paths.emplace_back(std::string(fields[i]));
    // Two files using one driver give two paths but a single driver entry.
    if (std::ranges::find(found.filters, driver) == found.filters.end()) found.filters.emplace_back(driver);
  }
  if (found.paths.empty()) return std::nullopt;
  return found;
}

std::expected<std::optional<DiffError::FiltersHeldBack>, DiffError> check_held_back_filters(
    const std::filesystem::path& root, std::span<const std::filesystem::path> paths,
    const repository::HeldBack& held_back, const GitSettings& settings, const platform::CancelToken& cancel) {
  // An empty optional here is success with nothing found, unlike a failed Git run, which comes
  // back as the error.
  if (held_back.filters.empty() || paths.empty()) return std::nullopt;
  std::string input;
  for (const auto& path : paths) {
    // With -z, Git reads NUL-terminated names, so a path holding spaces or line feeds stays one
    // entry.
    input += path.native();
    input.push_back('\0');
  }
  const GitCommand command =
      GitCommand::make(root, {"check-attr", "-z", "--stdin", "filter"}).with_stdin(std::move(input));
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(DiffError{DiffError::Git{std::move(output.error())}});
  return held_back_filter_uses(output->stdout_bytes, paths, held_back);
}

}  // namespace ovix::git::diff
