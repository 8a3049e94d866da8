/*
 * Finds the entries of a list whose text holds a query as a substring. Each search lower-cases the
 * query once, walks its list in order and collects rows, indexes, ids or selections. Branch, tag,
 * remote, path and preview texts are lower-cased here for each entry, while commit and stash texts
 * are compared just as their own builders return them.
 */
#include "app/search_matches.hpp"

#include "git/ref_name.hpp"
#include "git/remote/stash_search_text.hpp"
#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

// Both sides must already be lower-cased the same way. An empty needle would be found in every
// text, which is why each search returns early on an empty query.
bool holds(std::string_view lowered_text, std::string_view needle) {
  return lowered_text.find(needle) != std::string_view::npos;
}

}  // namespace

std::vector<model::path_tree::TreeRow> changes_search_matches(std::span<const model::path_tree::TreeRow> rows,
                                                              std::string_view query) {
  std::vector<model::path_tree::TreeRow> matches;
  if (query.empty()) return matches;
  // ASCII folding must match on both sides: "SRC" finds "src", but a query with "É" does not find
  // a path with "é".
  const std::string needle = git::ascii_lowercase(query);
  for (const auto& row : rows) {
    if (holds(git::ascii_lowercase(platform::lossy_utf8(row.path.native())), needle)) matches.push_back(row);
  }
  return matches;
}

std::vector<std::size_t> preview_search_matches(std::span<const diff::DiffRow> rows, std::string_view query) {
  std::vector<std::size_t> matches;
  if (query.empty()) return matches;
  const std::string needle = git::unicode_lowercase(platform::lossy_utf8(query));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The index counts from the start of the span passed in, so it holds only for that same list
    // of rows.
    if (holds(git::unicode_lowercase(platform::lossy_utf8(rows[i].text)), needle)) matches.push_back(i);
  }
  return matches;
}

std::vector<std::string> history_search_matches(const model::history::HistoryModel& history, std::string_view query) {
  std::vector<std::string> matches;
  if (query.empty()) return matches;
  const std::string needle = git::unicode_lowercase(platform::lossy_utf8(query));
  // The entries must be set: they are dereferenced without a check.
  for (const auto& entry : *history.entries) {
    if (holds(entry->commit->search_text(), needle)) matches.push_back(entry->commit->id);
  }
  return matches;
}

std::string branch_search_text(const git::BranchRef& branch) {
  // The separators stay when there is no upstream, so two spaces then stand between the name and
  // the id.
  return git::shown_ref_name(branch.name) + ' ' + git::shown_ref_name(branch.upstream.value_or("")) + ' ' + branch.id;
}

std::string tag_search_text(const git::TagRef& tag) {
  return git::shown_ref_name(tag.name) + ' ' + tag.id + ' ' + tag.target;
}

std::string remote_search_text(const git::remote::RemoteEntry& remote) {
  std::string text = ' ' + git::shown_ref_name(remote.name);
  // Fetch URLs come before push URLs, and a URL in both lists appears twice, which cannot change
  // whether a query is found.
  for (const auto* urls : {&remote.fetch_urls, &remote.push_urls}) {
    for (const auto& url : *urls) text += ' ' + url;
  }
  return text;
}

std::vector<ContextSelection> context_search_rows(ContextTab tab, std::span<const git::BranchRef> branches,
                                                  std::span<const git::TagRef> tags,
                                                  std::span<const git::remote::RemoteEntry> remotes,
                                                  std::span<const git::stash::StashEntry> stashes,
                                                  std::string_view query) {
  std::vector<ContextSelection> rows;
  if (query.empty()) return rows;
  const std::string needle = git::unicode_lowercase(platform::lossy_utf8(query));
  auto matches = [&needle](const std::string& text) { return holds(git::unicode_lowercase(text), needle); };
  switch (tab) {
    case ContextTab::Branches:
      for (const auto& b : branches) {
        if (matches(branch_search_text(b))) rows.push_back({ContextSelection::Branch{b.full_name}});
      }
      break;
    case ContextTab::Tags:
      for (const auto& t : tags) {
        if (matches(tag_search_text(t))) rows.push_back({ContextSelection::Tag{t.full_name}});
      }
      break;
    case ContextTab::Remotes:
      for (const auto& r : remotes) {
        if (matches(remote_search_text(r))) rows.push_back({ContextSelection::Remote{r.key}});
      }
      break;
    case ContextTab::Stashes:
      for (const auto& s : stashes) {
        // The stash text skips the lower-casing that `matches` does, so it must arrive lower-cased
        // or a stash with capitals would be missed.
        if (holds(git::remote::stash_search_text(s), needle)) rows.push_back({ContextSelection::Stash{s.key}});
      }
      break;
  }
  return rows;
}

}  // namespace ovix::app
