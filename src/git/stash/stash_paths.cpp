/*
 * Fills stashes with the paths they touched, using one `git log` run for the whole list.
 * load_stashes lists the stashes, gathers their revisions into a set, feeds that set to Git on
 * standard input and passes the same set to parse_path_batch, so that the answer can be checked
 * against the question. It then joins each stash's own paths with those of its third parent, sorts
 * them and drops duplicates. A failed step returns an error, not a partly filled list.
 */
#include "git/stash/stash_paths.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <optional>

#include "git/path_order.hpp"
#include "git/records.hpp"
#include "git/stash/stash_fields.hpp"
#include "platform/utf8.hpp"
#include "platform/log.hpp"

namespace ovix::git::stash {

namespace {

// Must stay the same byte as the `%x1e` that opens the log format in load_stashes.
constexpr char kHeaderMark = '\x1e';
constexpr std::string_view kLogTarget = "ovix::git::stash";

// The commit holding a stash's untracked files, when the stash has one.
std::optional<std::string> untracked_parent(const StashEntry& stash) {
  auto parents = parent_ids(stash.key.parents);
  // Git gives a stash commit its base and its index commit as parents, and a third one only when
  // untracked files were saved.
  if (!parents || parents->size() < 3) return std::nullopt;
  return std::move((*parents)[2]);
}

std::int64_t micros(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

// The revisions whose paths the batch reads, ascending, each once: every stash's id and, for a
// stash holding untracked files, its third parent.
std::set<std::string, std::less<>> batch_revisions(const std::vector<StashEntry>& stashes) {
  std::set<std::string, std::less<>> revisions;
  for (const StashEntry& stash : stashes) {
    revisions.insert(stash.key.id);
    if (auto third = untracked_parent(stash)) revisions.insert(std::move(*third));
  }
  return revisions;
}

}  // namespace

// Walks the fields with `current` naming the revision that receives paths. For the fields 0x1E+id,
// empty, LF+`a.txt`, `b.txt`, the first two select the id, the third loses its line feed and the
// fourth is taken as it is.
std::expected<PathsById, GitReadError> parse_path_batch(std::string_view output,
                                                        const std::set<std::string, std::less<>>& requested) {
  const std::vector<std::string_view> fields = split_nul_fields(output);
  PathsById paths;
  std::optional<std::string_view> current;
  bool expect_separator = false;
  std::size_t i = 0;
  while (i < fields.size()) {
    std::string_view field = fields[i];
    // A path may itself begin with the mark byte, so a header also needs an empty field after it
    // and an id that was requested; otherwise the field is read as a path.
    if (i + 2 < fields.size() && fields[i + 1].empty() && !field.empty() && field.front() == kHeaderMark) {
      std::string_view id = field.substr(1);
      if (platform::is_valid_utf8(id) && requested.contains(id)) {
        current = id;
        // The list is created before any path is seen, so a revision without paths still counts as
        // answered. An id that appears again starts over with an empty list.
        paths.insert_or_assign(std::string(id), std::vector<std::filesystem::path>{});
        expect_separator = true;
        i += 2;
        continue;
      }
    }
    ++i;
    if (field.empty()) continue;
    if (!current) return std::unexpected(GitReadError::malformed(kBatchDataBeforeId));
    if (expect_separator) {
      if (field.front() != '\n') return std::unexpected(GitReadError::malformed(kBatchMissingSeparator));
      field.remove_prefix(1);
      expect_separator = false;
      if (field.empty()) continue;
    }
    auto list = paths.find(*current);
    assert(list != paths.end());  // `current` is always an id inserted above, and none is removed
    list->second.emplace_back(std::string(field));
  }
  // Keys enter `paths` only when they are in `requested`, so equal sizes mean equal sets.
  if (paths.size() != requested.size()) return std::unexpected(GitReadError::malformed(kBatchOmittedId));
  return paths;
}

std::expected<std::vector<StashEntry>, GitReadError> load_stashes(const std::filesystem::path& repository,
                                                                  const GitSettings& settings,
                                                                  const platform::CancelToken& cancel) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto stashes = list_stashes(repository, settings, cancel);
  if (!stashes) return stashes;
  const auto listed = Clock::now();
  // With no stashes there is no revision to ask about, so the second Git command is not started.
  if (stashes->empty()) {
    platform::log::write(platform::log::Level::Debug, kLogTarget, "stashes loaded",
                         {{"repository", repository},
                          {"entries", 0},
                          {"identity_us", micros(listed - start)},
                          {"paths_us", 0},
                          {"total_us", micros(Clock::now() - start)}});
    return stashes;
  }

  const auto revisions = batch_revisions(*stashes);
  const auto paths_start = Clock::now();
  std::string input;
  for (const std::string& revision : revisions) {
    input += revision;
    input += '\n';
  }
  // Revisions are checked object ids, so nothing read from standard input can act as an option.
  GitCommand command =
      GitCommand::make(repository, {"log", "--stdin", "--no-walk", "--no-show-signature", "--root", "--first-parent",
                                    "--diff-merges=first-parent", "--name-only", "-z", "--format=%x1e%H%x00"})
          .with_stdin(std::move(input));
  command.stdout_limit_override = kBatchStdoutLimit;
  // The untracked-files commit has no parent, so `--root` is needed to list its files. A stash
  // commit is a merge, and the first-parent options compare it with its base alone.
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(GitReadError::git(std::move(output.error())));
  auto by_id = parse_path_batch(output->stdout_bytes, revisions);
  if (!by_id) return std::unexpected(std::move(by_id.error()));

  // A parsed batch holds exactly the requested revisions, and every stash asked for its own.
  const auto paths_of = [&](const std::string& id) -> const std::vector<std::filesystem::path>& {
    auto found = by_id->find(id);
    assert(found != by_id->end());
    return found->second;
  };
  for (StashEntry& stash : *stashes) {
    stash.paths = paths_of(stash.key.id);
    // The parents have not changed since batch_revisions read them, so this finds the same third
    // parent, and its paths are in the batch.
    if (auto third = untracked_parent(stash)) {
      const auto& untracked = paths_of(*third);
      stash.paths.insert(stash.paths.end(), untracked.begin(), untracked.end());
    }
    // std::unique drops only neighbouring equals, so the sort must come first: `b`, `a` joined
    // with `a`, `c` becomes `a`, `a`, `b`, `c`, then `a`, `b`, `c`.
    std::sort(stash.paths.begin(), stash.paths.end(), PathLess{});
    auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
      return paths_equal(a.native(), b.native());
    };
    stash.paths.erase(std::unique(stash.paths.begin(), stash.paths.end(), same), stash.paths.end());
  }
  const auto done = Clock::now();
  platform::log::write(platform::log::Level::Debug, kLogTarget, "stashes loaded",
                       {{"repository", repository},
                        {"entries", stashes->size()},
                        {"revisions", revisions.size()},
                        {"identity_us", micros(listed - start)},
                        {"paths_us", micros(done - paths_start)},
                        {"total_us", micros(done - start)}});
  return stashes;
}

}  // namespace ovix::git::stash
