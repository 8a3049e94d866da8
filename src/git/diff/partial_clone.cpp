/*
 * Recognises a Git failure caused by an object that could not be fetched, and turns it into an
 * error naming the file. held_back_fetch reads the object id from Git's standard error and drops
 * it for trusted repositories; not_in_partial_clone then lists the compared ids and matches that
 * id to a path.
 */
#include "git/diff/partial_clone.hpp"

#include <algorithm>
#include <array>

#include "git/command/repository_policy.hpp"
#include "git/command/runner.hpp"
#include "git/diff/acquire_exact_diff.hpp"

namespace ovix::git::diff {

namespace {

// Git's words, untranslated since every Git runs with LC_ALL=C.
constexpr std::string_view kCouldNotFetch = "could not fetch ";
constexpr std::string_view kFromPromisor = " from promisor remote";

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::optional<std::string> unfetched_object(std::string_view stderr_bytes) {
  // An occurrence that lacks a full id or the trailing words is skipped and the search resumes one
  // byte later, so an earlier similar message does not hide the real one.
  for (std::size_t at = stderr_bytes.find(kCouldNotFetch); at != std::string_view::npos;
       at = stderr_bytes.find(kCouldNotFetch, at + 1)) {
    const std::string_view rest = stderr_bytes.substr(at + kCouldNotFetch.size());
    const std::size_t length = std::ranges::find_if_not(rest, is_hex) - rest.begin();
    // Object ids have 40 hex digits with SHA-1 and 64 with SHA-256; an abbreviated id could not be
    // matched against the unabbreviated listing.
    if ((length == 40 || length == 64) && rest.substr(length).starts_with(kFromPromisor)) {
      return std::string(rest.substr(0, length));
    }
  }
  return std::nullopt;
}

std::optional<std::string> held_back_fetch(const std::filesystem::path& root, const GitProcessError& error) {
  const auto* exited = std::get_if<GitProcessError::Exited>(&error.value);
  if (exited == nullptr) return std::nullopt;
  auto object = unfetched_object(exited->stderr_bytes);
  if (!object) return std::nullopt;
  const auto policy = command::find_repository_policy(root);
  // A repository with no recorded policy is treated as untrusted, so its object is still reported.
  if (policy != nullptr && policy->trusted) return std::nullopt;
  return object;
}

std::optional<std::filesystem::path> path_of_object(std::string_view listing, std::string_view object) {
  // Records ":old-mode new-mode old-id new-id status" NUL path NUL; without renames, one path.
  bool wanted = false;
  while (!listing.empty()) {
    const std::size_t end = std::min(listing.find('\0'), listing.size());
    std::string_view field = listing.substr(0, end);
    listing.remove_prefix(std::min(end + 1, listing.size()));
    // Set by the previous record's ids, so this field is that record's path and is taken as it
    // stands, before the tests for a leading line feed or colon.
    if (wanted) return std::filesystem::path(std::string(field));
    while (field.starts_with('\n')) field.remove_prefix(1);
    if (!field.starts_with(':')) continue;
    std::array<std::string_view, 5> words{};
    std::size_t count = 0;
    // ":100644 100644 A B M" splits into five words, with the ids A and B at 2 and 3. The last
    // word ends at the field's size, which puts `at` one past it and stops the loop.
    for (std::size_t at = 0; at <= field.size() && count < words.size();) {
      const std::size_t space = std::min(field.find(' ', at), field.size());
      words[count++] = field.substr(at, space - at);
      at = space + 1;
    }
    wanted = count == words.size() && (words[2] == object || words[3] == object);
  }
  return std::nullopt;
}

DiffError not_in_partial_clone(const std::filesystem::path& root, const DiffRequest& request, std::string object,
                               const GitSettings& settings, const platform::CancelToken& cancel) {
  DiffError::NotInPartialClone missing{std::nullopt, std::move(object)};
  static const std::array<std::string, 7> kRaw{
      "--raw", "-z", "--no-abbrev", "--no-renames", "--no-ext-diff", "--no-textconv", "--no-color"};
  auto listed = run(settings, GitCommand::make(root, comparison_args(request, kRaw)), cancel);
  if (listed) missing.path = path_of_object(listed->stdout_bytes, missing.object);
  // A failed listing is not an error of its own: the path stays unset and this fallback applies
  // only when the request names exactly one path.
  if (!missing.path && request.paths.size() == 1) missing.path = request.paths.front();
  return DiffError{std::move(missing)};
}

}  // namespace ovix::git::diff
