/*
 * Runs `git stash list` with a NUL-separated format and turns its output into entries keyed by
 * content rather than position. list_stashes runs the command and hands the bytes to
 * parse_stash_list, which parses every record before it builds any entry, because duplicates have
 * to be numbered from the oldest record, the last one printed. The first bad record fails the
 * whole list.
 */
#include "git/stash/stash_entry.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "git/record_fields.hpp"
#include "git/records.hpp"
#include "git/stash/stash_fields.hpp"
#include "platform/quoted_text.hpp"

namespace ovix::git::stash {

namespace {

// Equals the number of placeholders in the list_stashes format; a change there also means changing
// the field indices in parse_record.
constexpr std::size_t kStashFields = 5;

// Checks the frame only: the text between the braces is not looked at, so callers cannot count on
// a number there.
bool valid_selector(std::string_view selector) {
  return selector.size() >= 7 && selector.starts_with("stash@{") && selector.ends_with('}');
}

struct ParsedStash {
  std::string selector;
  std::string id;
  std::string parents;
  std::optional<std::string> first_parent;
  std::string date;
  std::string subject;
};

std::expected<ParsedStash, GitReadError> parse_record(std::string_view record) {
  const std::vector<std::string_view> fields = split_nul_fields(record);
  if (fields.size() != kStashFields) return std::unexpected(GitReadError::malformed(kRecordFieldsMissing));
  ParsedStash stash;
  auto selector = text_field(fields[0], kStashFieldNotUtf8);
  if (!selector) return std::unexpected(std::move(selector.error()));
  if (!valid_selector(*selector)) return std::unexpected(GitReadError::malformed(kStashSelectorInvalid));
  stash.selector = std::move(*selector);
  auto id = object_id_field(fields[1]);
  if (!id) return std::unexpected(std::move(id.error()));
  stash.id = std::move(*id);
  auto parents = text_field(fields[2], kStashFieldNotUtf8);
  if (!parents) return std::unexpected(std::move(parents.error()));
  auto parent_list = parent_ids(*parents);
  if (!parent_list) return std::unexpected(std::move(parent_list.error()));
  // A record without parents is accepted and leaves `first_parent` unset.
  if (!parent_list->empty()) stash.first_parent = std::move(parent_list->front());
  stash.parents = std::move(*parents);
  auto date = text_field(fields[3], kStashFieldNotUtf8);
  if (!date) return std::unexpected(std::move(date.error()));
  stash.date = std::move(*date);
  // The subject names the branch the stash was made on ("WIP on NAME: ..."), and a branch name
  // need not be UTF-8: such a subject is kept escaped, as commit subjects are.
  stash.subject = platform::shown_bytes(fields[4]);
  return stash;
}

}  // namespace

StashKey StashKey::make(std::string_view /*selector*/, std::string id, std::string parents, std::string date,
                        std::string subject, std::size_t ordinal) {
  return StashKey{id, id, std::move(parents), std::move(date), std::move(subject), ordinal};
}

std::expected<std::vector<StashEntry>, GitReadError> parse_stash_list(std::string_view output) {
  std::vector<ParsedStash> parsed;
  for (std::string_view record : split_record_lines(output)) {
    auto stash = parse_record(record);
    if (!stash) return std::unexpected(std::move(stash.error()));
    parsed.push_back(std::move(*stash));
  }

  // Ordinals count from the oldest stash, so pushing a new stash on top changes no existing key.
  using Content = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>;
  // The keys are views into the strings of `parsed`, so `parsed` must not grow, and its id,
  // parents, date and subject must not be moved from, while this map is in use. That is why the
  // loop below copies those four and moves only the selector and the first parent.
  std::map<Content, std::size_t> seen;
  std::vector<StashEntry> entries;
  entries.reserve(parsed.size());
  for (auto it = parsed.rbegin(); it != parsed.rend(); ++it) {
    // The slot holds the last ordinal given out: three stashes of equal content get 0, 1 and 2
    // from oldest to newest, and a fourth pushed later gets 3.
    auto [slot, inserted] = seen.try_emplace(Content{it->id, it->parents, it->date, it->subject}, 0);
    if (!inserted) ++slot->second;
    StashEntry entry;
    entry.key = StashKey::make(it->selector, it->id, it->parents, it->date, it->subject, slot->second);
    entry.selector = std::move(it->selector);
    entry.date = it->date;
    entry.subject = it->subject;
    entry.first_parent = std::move(it->first_parent);
    entries.push_back(std::move(entry));
  }
  // The loop ran oldest first for the ordinals; this restores Git's newest-first order.
  std::reverse(entries.begin(), entries.end());
  return entries;
}

std::expected<std::vector<StashEntry>, GitReadError> list_stashes(const std::filesystem::path& repository,
                                                                  const GitSettings& settings,
                                                                  const platform::CancelToken& cancel) {
  auto command =
      GitCommand::make(repository, {"stash", "list", "--no-show-signature", "--format=%gd%x00%H%x00%P%x00%aI%x00%gs"});
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(GitReadError::git(std::move(output.error())));
  return parse_stash_list(output->stdout_bytes);
}

}  // namespace ovix::git::stash
