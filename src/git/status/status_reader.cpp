#include "git/status/status_reader.hpp"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "git/status/status_fields.hpp"
#include "platform/fd.hpp"
#include "platform/processors.hpp"
#include "platform/side_by_side.hpp"

namespace ovix::git::status {

namespace {

using Error = std::unexpected<StatusParseError>;

// Cuts the output at NUL bytes without copying; output ending in NUL yields a final empty record.
class RecordCursor {
 public:
  explicit RecordCursor(std::string_view output) : rest_(output) {}

  bool next(std::string_view& record) {
    if (done_) return false;
    std::size_t nul = rest_.find('\0');
    record = rest_.substr(0, nul);
    if (nul == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(nul + 1);
    }
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// Cuts a record into exactly N fields at single spaces; the last field keeps any spaces. False
// when there are fewer fields or one of them is empty.
template <std::size_t N>
bool split_fields(std::string_view record, std::array<std::string_view, N>& fields) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    std::size_t space = record.find(' ');
    if (space == std::string_view::npos || space == 0) return false;
    fields[i] = record.substr(0, space);
    record.remove_prefix(space + 1);
  }
  fields[N - 1] = record;
  return !record.empty();
}

struct ConflictPair {
  char x;
  char y;
  ConflictKind kind;
};

constexpr std::array<ConflictPair, 7> kConflictPairs{{
    {'A', 'U', ConflictKind::AddedByUs},
    {'U', 'A', ConflictKind::AddedByThem},
    {'D', 'U', ConflictKind::DeletedByUs},
    {'U', 'D', ConflictKind::DeletedByThem},
    {'A', 'A', ConflictKind::BothAdded},
    {'D', 'D', ConflictKind::BothDeleted},
    {'U', 'U', ConflictKind::BothModified},
}};
static_assert([] {
  for (std::size_t i = 0; i < kConflictPairs.size(); ++i) {
    if (static_cast<std::size_t>(kConflictPairs[i].kind) != i) return false;
  }
  return true;
}());

ConflictKind conflict_of(char x, char y) {
  for (const auto& pair : kConflictPairs) {
    if (pair.x == x && pair.y == y) return pair.kind;
  }
  return ConflictKind::OtherUnmerged;
}

std::expected<void, StatusParseError> read_submodule(StatusEntry& entry, std::string_view field) {
  auto flags = parse_submodule(field);
  if (!flags) return Error(flags.error());
  entry.submodule_commit_changed = flags->commit_changed;
  entry.submodule_tracked_changes = flags->tracked_changes;
  entry.submodule_untracked_changes = flags->untracked_changes;
  return {};
}

// The entry of an ordinary or rename record from its fields XY, sub, mH, mI, mW, hH, hI (1 to 7),
// in the reader's order; the path is read before.
std::expected<StatusEntry, StatusParseError> tracked_entry(std::span<const std::string_view> f) {
  StatusEntry entry;
  auto codes = parse_change_code(f[1]);
  if (!codes) return Error(codes.error());
  entry.index_code = codes->first;
  entry.worktree_code = codes->second;
  if (auto done = read_submodule(entry, f[2]); !done) return Error(done.error());
  auto index_mode = parse_mode(f[4]);
  if (!index_mode) return Error(index_mode.error());
  entry.index_mode = *index_mode;
  if (!index_mode->has_value()) {
    // Deleted in the index: the HEAD mode stands for it.
    auto head_mode = parse_mode(f[3]);
    if (!head_mode) return Error(head_mode.error());
    entry.index_mode = *head_mode;
  }
  auto worktree_mode = parse_mode(f[5]);
  if (!worktree_mode) return Error(worktree_mode.error());
  entry.worktree_mode = worktree_mode->has_value() ? *worktree_mode : *index_mode;
  auto id = parse_object_id(f[7]);
  if (!id) return Error(id.error());
  entry.index_id = std::move(*id);
  return entry;
}

// Sorts `items` stably by merging its ascending runs, adjacent pairs at a time: Git's output is a
// few runs (tracked changes, then untracked paths), so this costs a few passes, not a full sort.
template <typename T, typename Before>
void merge_runs(std::vector<T>& items, const Before& before) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (before(items[i], items[i - 1])) starts.push_back(i);
  }
  starts.push_back(items.size());
  while (starts.size() > 2) {
    std::vector<std::size_t> merged;
    merged.reserve(starts.size() / 2 + 2);
    std::size_t r = 0;
    for (; r + 2 < starts.size(); r += 2) {
      std::inplace_merge(items.begin() + static_cast<std::ptrdiff_t>(starts[r]),
                         items.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]),
                         items.begin() + static_cast<std::ptrdiff_t>(starts[r + 2]), before);
      merged.push_back(starts[r]);
    }
    // An odd run out waits for the next pass.
    for (; r + 1 < starts.size(); ++r) merged.push_back(starts[r]);
    merged.push_back(items.size());
    starts = std::move(merged);
  }
}

class Reader {
 public:
  Reader(const std::filesystem::path& root, std::string_view output) : root_(root), cursor_(output) {
    // A record per NUL at most: the entries never move while they are read.
    entries_.reserve(static_cast<std::size_t>(std::ranges::count(output, '\0')));
  }

  std::expected<StatusMap, StatusParseError> run() {
    for (std::string_view record; cursor_.next(record);) {
      if (record.empty()) continue;
      std::expected<void, StatusParseError> done;
      switch (record.front()) {
        case '#':
        case '!': continue;
        case '1': done = ordinary(record); break;
        case '2': done = rename(record); break;
        case 'u': done = unmerged(record); break;
        case '?': done = untracked(record); break;
        default: return Error(StatusParseError::unsupported_record_type(static_cast<unsigned char>(record.front())));
      }
      if (!done) return Error(done.error());
    }
    return finish();
  }

 private:
  std::expected<void, StatusParseError> ordinary(std::string_view record) {
    std::array<std::string_view, 9> f;
    if (!split_fields(record, f)) return Error(StatusParseError::malformed(kOrdinaryRecord));
    auto path = parse_path(f[8]);
    if (!path) return Error(path.error());
    auto entry = tracked_entry(f);
    if (!entry) return Error(entry.error());
    store(std::move(*path), std::move(*entry));
    return {};
  }

  std::expected<void, StatusParseError> rename(std::string_view record) {
    // The source path is the next record; it is consumed here and never read as a record.
    std::string_view source;
    if (!cursor_.next(source) || source.empty()) {
      return Error(StatusParseError::of(StatusParseError::Kind::MissingOriginalPath));
    }
    std::array<std::string_view, 10> f;
    if (!split_fields(record, f)) return Error(StatusParseError::malformed(kRenameRecord));
    auto path = parse_path(f[9]);
    if (!path) return Error(path.error());
    auto original = parse_path(source);
    if (!original) return Error(original.error());
    auto entry = tracked_entry(f);
    if (!entry) return Error(entry.error());
    entry->original_path = std::move(*original);
    store(std::move(*path), std::move(*entry));
    return {};
  }

  std::expected<void, StatusParseError> unmerged(std::string_view record) {
    std::array<std::string_view, 11> f;
    if (!split_fields(record, f)) return Error(StatusParseError::malformed(kUnmergedRecord));
    auto path = parse_path(f[10]);
    if (!path) return Error(path.error());
    if (f[1].size() != 2) return Error(StatusParseError::malformed(kXyField));
    auto codes = parse_change_code(f[1]);
    if (!codes) return Error(codes.error());
    StatusEntry entry;
    entry.index_code = codes->first;
    entry.worktree_code = codes->second;
    entry.conflict = conflict_of(f[1][0], f[1][1]);

    UnmergedStages stages;
    std::array<std::optional<std::uint32_t>, 3> modes;
    std::optional<std::string> ours_id;
    for (std::size_t k = 1; k <= 3; ++k) {
      auto mode = parse_mode(f[2 + k]);
      if (!mode) return Error(mode.error());
      auto id = parse_object_id(f[6 + k]);
      if (!id) return Error(id.error());
      if (mode->has_value() != id->has_value()) return Error(StatusParseError::malformed(kUnmergedStage));
      modes[k - 1] = *mode;
      if (k == 2) ours_id = *id;
      if (mode->has_value()) stages[k - 1] = UnmergedStage{std::move(**id), **mode};
    }
    entry.stages = std::move(stages);

    if (auto done = read_submodule(entry, f[2]); !done) return done;
    entry.index_mode = modes[1] ? modes[1] : modes[0];
    auto worktree_mode = parse_mode(f[6]);
    if (!worktree_mode) return Error(worktree_mode.error());
    entry.worktree_mode = worktree_mode->has_value() ? *worktree_mode : modes[0];
    entry.index_id = std::move(ours_id);
    store(std::move(*path), std::move(entry));
    return {};
  }

  std::expected<void, StatusParseError> untracked(std::string_view record) {
    if (record.size() <= 2 || record[1] != ' ') return Error(StatusParseError::malformed(kUntrackedRecord));
    auto path = parse_path(record.substr(2));
    if (!path) return Error(path.error());
    // Built in place: most records are untracked paths. Git found it by reading the folder: it is
    // there, and an lstat per untracked path would cost more than the rest of its record.
    StatusEntry& entry = entries_.emplace_back(std::move(*path), StatusEntry{}).second;
    entry.worktree_code = ChangeCode::Added;
    entry.presence = WorktreePresence::Present;
    return {};
  }

  // A tracked path is looked for in the worktree once every record is read (see look_up_paths).
  void store(RepoPath path, StatusEntry entry) {
    looked_up_.push_back(entries_.size());
    entries_.emplace_back(std::move(path), std::move(entry));
  }

  // Whether each tracked path is in the worktree. An lstat is mostly waiting on the kernel, so a
  // long list is shared out over a few threads; each entry is its own, so the answers are the
  // same in any order.
  void look_up_paths() {
    if (looked_up_.empty()) return;
    // Each lookup starts from the root's folder rather than walking the root's path again; without
    // it, each walks the whole path.
    const platform::Fd root(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const int root_fd = root.get();
    const std::span<const std::size_t> all(looked_up_);
    const std::size_t parts =
        std::min({kMostLookupThreads, platform::usable_processors(), all.size() / kLookupsPerThread + 1});
    std::vector<std::function<void()>> tasks;
    tasks.reserve(parts);
    for (std::size_t p = 0; p < parts; ++p) {
      const std::size_t first = all.size() * p / parts;
      const std::size_t last = all.size() * (p + 1) / parts;
      tasks.emplace_back([this, root_fd, part = all.subspan(first, last - first)] {
        for (const std::size_t i : part) {
          entries_[i].second.presence = worktree_presence(root_, entries_[i].first, root_fd);
        }
      });
    }
    platform::run_side_by_side(tasks);
  }

  static constexpr std::size_t kMostLookupThreads = 4;
  static constexpr std::size_t kLookupsPerThread = 2048;

  // The entries in path order, each path once: a path Git reports twice has its records merged in
  // the order Git printed them, under the path as first printed. Git prints tracked changes and then
  // untracked paths, each run sorted much like the map, so mostly one check finds them in order.
  StatusMap finish() {
    look_up_paths();
    const auto before = [](const StatusMap::value_type& a, const StatusMap::value_type& b) {
      return compare_paths(a.first.native(), b.first.native()) < 0;
    };
    // Strictly in order means no path twice.
    const bool in_order = std::ranges::adjacent_find(entries_, [&](const auto& a, const auto& b) {
                            return !before(a, b);
                          }) == entries_.end();
    if (!in_order) {
      merge_runs(entries_, before);
      auto kept = entries_.begin();
      for (auto item = entries_.begin(); item != entries_.end(); ++item) {
        if (kept != entries_.begin() && paths_equal(std::prev(kept)->first.native(), item->first.native())) {
          merge_entry(std::prev(kept)->second, std::move(item->second));
          continue;
        }
        if (kept != item) *kept = std::move(*item);
        ++kept;
      }
      entries_.erase(kept, entries_.end());
    }
    return StatusMap::from_sorted(std::move(entries_));
  }

  const std::filesystem::path& root_;
  RecordCursor cursor_;
  std::vector<StatusMap::value_type> entries_;
  std::vector<std::size_t> looked_up_;  // the entries of tracked records, in the order read
};

}  // namespace

std::expected<StatusMap, StatusParseError> parse(const std::filesystem::path& root, std::string_view output) {
  if (output.empty()) return StatusMap{};
  if (output.back() != '\0') return Error(StatusParseError::of(StatusParseError::Kind::Unterminated));
  return Reader(root, output).run();
}

}  // namespace ovix::git::status
