#include "git/status/status_reader.hpp"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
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

// Cuts the output at NUL bytes without copying, from a given offset; output ending in NUL yields a
// final empty record.
class RecordCursor {
 public:
  RecordCursor(std::string_view output, std::size_t from) : size_(output.size()), rest_(output.substr(from)) {}

  bool next(std::string_view& record) {
    if (done_) return false;
    std::size_t nul = rest_.find('\0');
    record = rest_.substr(0, nul);
    if (nul == std::string_view::npos) {
      done_ = true;
      rest_ = {};
    } else {
      rest_.remove_prefix(nul + 1);
    }
    return true;
  }

  // The offset of the next record in the output.
  std::size_t position() const { return size_ - rest_.size(); }

 private:
  std::size_t size_;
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

// Sorts `items` stably by merging its ascending runs, which start at `starts` (0 first), adjacent
// pairs at a time: Git's output is a few runs (tracked changes, then untracked paths), so this
// costs a few passes, not a full sort.
template <typename Items, typename Before>
void merge_runs(Items& items, std::vector<std::size_t> starts, const Before& before) {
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

using Entry = StatusMap::value_type;

bool before(const Entry& a, const Entry& b) { return compare_paths(a.first.native(), b.first.native()) < 0; }

// What one stretch of the output gave: its entries in the order read (in its own slots of the
// entries of the whole output), each tracked one looked for in the worktree, and where they are out
// of the map's order.
struct Piece {
  std::size_t begin = 0;    // the offset of its first record
  std::size_t stopped = 0;  // the offset after its last record, a rename's source included
  std::size_t first = 0;    // its first slot
  std::size_t count = 0;    // its slots in use
  std::vector<std::size_t> descents;  // the entries that sort before the one read just before them
  bool repeats = false;               // whether an entry has the path of the one read just before it
  std::optional<StatusParseError> error;
};

// Reads the records that start in [begin, end) of the output; a rename's source may lie beyond.
class Reader {
 public:
  // The records go to `slots`, from `first` on: there is a slot for each NUL in [begin, end).
  Reader(const std::filesystem::path& root, std::string_view output, std::size_t begin, std::size_t end,
         StatusMap::Entries& slots, std::size_t first)
      : root_(root), cursor_(output, begin), end_(end), slots_(slots) {
    piece_.begin = begin;
    piece_.first = first;
  }

  // The piece, its tracked paths looked for on up to `lookup_threads` threads; only its error when
  // a record is bad.
  Piece run(std::size_t lookup_threads) {
    if (auto done = read(); !done) {
      piece_.error = std::move(done.error());
      return std::move(piece_);
    }
    piece_.stopped = cursor_.position();
    look_up_paths(lookup_threads);
    for (std::size_t i = 1; i < piece_.count; ++i) {
      const auto order = compare_paths(slot(i - 1).first.native(), slot(i).first.native());
      if (order > 0) piece_.descents.push_back(i);
      if (order == 0) piece_.repeats = true;
    }
    return std::move(piece_);
  }

 private:
  std::expected<void, StatusParseError> read() {
    for (std::string_view record; cursor_.position() < end_ && cursor_.next(record);) {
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
    return {};
  }

  std::expected<void, StatusParseError> ordinary(std::string_view record) {
    std::array<std::string_view, 9> f;
    if (!split_fields(record, f)) return Error(StatusParseError::malformed(kOrdinaryRecord));
    auto path = parse_path(f[8], &paths_);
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
    auto path = parse_path(f[9], &paths_);
    if (!path) return Error(path.error());
    auto original = parse_path(source, &paths_);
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
    auto path = parse_path(f[10], &paths_);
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
    auto path = parse_path(record.substr(2), &paths_);
    if (!path) return Error(path.error());
    // Built in place: most records are untracked paths. Git found it by reading the folder: it is
    // there, and an lstat per untracked path would cost more than the rest of its record.
    Entry& stored = next_slot();
    stored.first = std::move(*path);
    StatusEntry& entry = stored.second = StatusEntry{};
    entry.worktree_code = ChangeCode::Added;
    entry.presence = WorktreePresence::Present;
    return {};
  }

  // A tracked path is looked for in the worktree once every record is read (see look_up_paths).
  void store(RepoPath path, StatusEntry entry) {
    looked_up_.push_back(piece_.count);
    Entry& stored = next_slot();
    stored.first = std::move(path);
    stored.second = std::move(entry);
  }

  // Whether each tracked path is in the worktree. An lstat is mostly waiting on the kernel, so a
  // long list is shared out over a few threads; each entry is its own, so the answers are the
  // same in any order.
  void look_up_paths(std::size_t most_threads) {
    if (looked_up_.empty()) return;
    // Each lookup starts from the root's folder rather than walking the root's path again; without
    // it, each walks the whole path.
    const platform::Fd root(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const int root_fd = root.get();
    const std::span<const std::size_t> all(looked_up_);
    const std::size_t parts =
        std::min({most_threads, platform::usable_processors(), all.size() / kLookupsPerThread + 1});
    std::vector<std::function<void()>> tasks;
    tasks.reserve(parts);
    for (std::size_t p = 0; p < parts; ++p) {
      const std::size_t first = all.size() * p / parts;
      const std::size_t last = all.size() * (p + 1) / parts;
      tasks.emplace_back([this, root_fd, part = all.subspan(first, last - first)] {
        for (const std::size_t i : part) {
          slot(i).second.presence = worktree_presence(root_, slot(i).first, root_fd);
        }
      });
    }
    platform::run_side_by_side(tasks);
  }

  static constexpr std::size_t kLookupsPerThread = 2048;

  Entry& slot(std::size_t i) { return slots_[piece_.first + i]; }
  // Whatever a slot held (a piece read from the wrong place leaves entries behind) is replaced.
  Entry& next_slot() { return slot(piece_.count++); }

  const std::filesystem::path& root_;
  RecordCursor cursor_;
  std::size_t end_;
  StatusMap::Entries& slots_;
  Piece piece_;
  std::vector<std::size_t> looked_up_;  // the entries of tracked records, in the order read
  PathArena paths_;                      // the blocks of the paths read
};

constexpr std::size_t kMostThreads = 4;
// Below this much output per thread, one thread reads it all.
constexpr std::size_t kBytesPerPiece = 128 * 1024;

// Where the pieces start: just after a NUL near each equal share of the output. A start may fall
// on a rename's source; reading then finds that out (see parse).
std::vector<std::size_t> piece_starts(std::string_view output) {
  std::vector<std::size_t> starts{0};
  const std::size_t pieces = std::min({kMostThreads, platform::usable_processors(), output.size() / kBytesPerPiece});
  for (std::size_t i = 1; i < pieces; ++i) {
    const std::size_t nul = output.find('\0', output.size() * i / pieces);
    if (nul == std::string_view::npos || nul + 1 >= output.size()) break;
    if (nul + 1 > starts.back()) starts.push_back(nul + 1);
  }
  return starts;
}

// The pieces' entries in path order, each path once: a path Git reports twice has its records
// merged in the order Git printed them, under the path as first printed.
StatusMap join(StatusMap::Entries entries, const std::vector<Piece>& pieces) {
  std::vector<std::size_t> runs{0};
  bool repeats = false;
  std::size_t kept = 0;
  for (const auto& piece : pieces) {
    // Moved down over the slots the pieces before left unused.
    if (piece.first != kept) {
      std::move(entries.begin() + static_cast<std::ptrdiff_t>(piece.first),
                entries.begin() + static_cast<std::ptrdiff_t>(piece.first + piece.count),
                entries.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    if (kept != 0 && piece.count != 0) {
      const auto order = compare_paths(entries[kept - 1].first.native(), entries[kept].first.native());
      if (order > 0) runs.push_back(kept);
      if (order == 0) repeats = true;
    }
    for (const std::size_t d : piece.descents) runs.push_back(kept + d);
    repeats = repeats || piece.repeats;
    kept += piece.count;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
  if (runs.size() == 1 && !repeats) return StatusMap::from_sorted(std::move(entries));
  merge_runs(entries, std::move(runs), before);
  auto out = entries.begin();
  for (auto item = entries.begin(); item != entries.end(); ++item) {
    if (out != entries.begin() && paths_equal(std::prev(out)->first.native(), item->first.native())) {
      merge_entry(std::prev(out)->second, std::move(item->second));
      continue;
    }
    if (out != item) *out = std::move(*item);
    ++out;
  }
  entries.erase(out, entries.end());
  return StatusMap::from_sorted(std::move(entries));
}

}  // namespace

std::expected<StatusMap, StatusParseError> parse(const std::filesystem::path& root, std::string_view output) {
  if (output.empty()) return StatusMap{};
  if (output.back() != '\0') return Error(StatusParseError::of(StatusParseError::Kind::Unterminated));
  // A long output is read in pieces side by side, each also looking for its tracked paths. A piece
  // counts only when the one before it stopped exactly where it started; otherwise it started on
  // a rename's source and is read again from where the one before stopped. So the entries, and the
  // first bad record, are those of one reading from the start.
  const std::vector<std::size_t> starts = piece_starts(output);
  const auto end_of = [&](std::size_t i) { return i + 1 < starts.size() ? starts[i + 1] : output.size(); };
  // A slot per NUL: a piece never needs more than the NULs between its start and its end.
  std::vector<std::size_t> firsts{0};
  for (std::size_t i = 0; i < starts.size(); ++i) {
    firsts.push_back(firsts.back() +
                     static_cast<std::size_t>(std::ranges::count(output.substr(starts[i], end_of(i) - starts[i]), '\0')));
  }
  StatusMap::Entries entries(firsts.back());
  std::vector<Piece> pieces(starts.size());
  const auto read = [&](std::size_t i, std::size_t from, std::size_t threads) {
    pieces[i] = Reader(root, output, from, end_of(i), entries, firsts[i]).run(threads);
  };
  if (starts.size() == 1) {
    read(0, 0, kMostThreads);
  } else {
    // The processors left over look for the pieces' tracked paths.
    const std::size_t lookup_threads = std::max<std::size_t>(1, platform::usable_processors() / starts.size());
    std::vector<std::function<void()>> tasks;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      tasks.emplace_back([&, i] { read(i, starts[i], lookup_threads); });
    }
    platform::run_side_by_side(tasks);
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].begin != at) read(i, at, kMostThreads);
    if (pieces[i].error) return Error(std::move(*pieces[i].error));
    at = pieces[i].stopped;
  }
  return join(std::move(entries), pieces);
}

}  // namespace ovix::git::status
