#pragma once

// One path of the working tree's status as Git reports it in porcelain v2, and the status map:
// every reported path in component-wise order.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "git/flat_path_map.hpp"
#include "git/path_order.hpp"

namespace ovix::git::status {

// One side (index or working tree) of a change; the letter of Git's XY field.
enum class ChangeCode : std::uint8_t {
  Added = 0,
  Modified = 1,
  Deleted = 2,
  Renamed = 3,
  Copied = 4,
  TypeChanged = 5,
  Unmerged = 6,
};

// How an unmerged path came to conflict, from both XY letters together.
enum class ConflictKind : std::uint8_t {
  AddedByUs = 0,      // AU
  AddedByThem = 1,    // UA
  DeletedByUs = 2,    // DU
  DeletedByThem = 3,  // UD
  BothAdded = 4,      // AA
  BothDeleted = 5,    // DD
  BothModified = 6,   // UU
  OtherUnmerged = 7,  // any other valid pair
};

enum class WorktreePresence : std::uint8_t { Present = 0, Missing = 1, Unknown = 2 };

// The letter Git prints for a change code.
char change_code_letter(ChangeCode code);

// One stage of an unmerged path.
struct UnmergedStage {
  std::string id;         // 40 or 64 hexadecimal digits, as printed
  std::uint32_t mode = 0; // never zero

  friend bool operator==(const UnmergedStage&, const UnmergedStage&) = default;
};

// Stage 1 (common ancestor), 2 (ours), 3 (theirs).
using UnmergedStages = std::array<std::optional<UnmergedStage>, 3>;

// The stages of an unmerged path, or none. Held on the heap: they are large and rare, so every
// other entry pays one pointer for them.
class OptionalStages {
 public:
  OptionalStages() = default;
  OptionalStages(UnmergedStages stages) : value_(std::make_unique<UnmergedStages>(std::move(stages))) {}
  OptionalStages(const OptionalStages& other)
      : value_(other.value_ ? std::make_unique<UnmergedStages>(*other.value_) : nullptr) {}
  OptionalStages(OptionalStages&&) noexcept = default;
  OptionalStages& operator=(const OptionalStages& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<UnmergedStages>(*other.value_) : nullptr;
    return *this;
  }
  OptionalStages& operator=(OptionalStages&&) noexcept = default;

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const UnmergedStages& operator*() const { return *value_; }
  UnmergedStages& operator*() { return *value_; }
  const UnmergedStages* operator->() const { return value_.get(); }
  UnmergedStages* operator->() { return value_.get(); }

  friend bool operator==(const OptionalStages& a, const OptionalStages& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }

 private:
  std::unique_ptr<UnmergedStages> value_;
};

struct StatusEntry {
  std::optional<RepoPath> original_path;  // source of a rename or copy
  std::optional<std::string> index_id;    // object id of the index entry; never all zeros
  OptionalStages stages;                  // unmerged paths only
  std::optional<std::uint32_t> index_mode;
  std::optional<std::uint32_t> worktree_mode;
  bool submodule_commit_changed = false;
  bool submodule_tracked_changes = false;
  bool submodule_untracked_changes = false;
  WorktreePresence presence = WorktreePresence::Present;
  std::optional<ChangeCode> index_code;     // X
  std::optional<ChangeCode> worktree_code;  // Y; Added for an untracked path
  std::optional<ConflictKind> conflict;     // set exactly for unmerged paths

  bool is_conflicted() const { return conflict.has_value(); }

  friend bool operator==(const StatusEntry&, const StatusEntry&) = default;
};

// Built once per load and then only read: a sorted array.
using StatusMap = FlatPathMap<StatusEntry>;

}  // namespace ovix::git::status
