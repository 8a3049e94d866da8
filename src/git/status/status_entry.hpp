#pragma once

// One path of the working tree's status as Git reports it in porcelain v2, and the status map:
// every reported path in component-wise order.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// An optional value held on the heap, for the large fields that few entries have: an entry pays
// one pointer for each. Most entries of a large status are untracked files, which have none, and
// every byte of an entry is paid 100,000 times in memory that is made fresh for each load.
template <typename T>
class BoxedOptional {
 public:
  BoxedOptional() = default;
  BoxedOptional(std::nullopt_t) {}
  BoxedOptional(T value) : value_(std::make_unique<T>(std::move(value))) {}
  BoxedOptional(std::optional<T> value) : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
  BoxedOptional(const BoxedOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  BoxedOptional(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(const BoxedOptional& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&&) noexcept = default;

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return value_.get(); }
  T* operator->() { return value_.get(); }
  template <typename U>
  T value_or(U&& otherwise) const {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(otherwise));
  }
  operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

  friend bool operator==(const BoxedOptional& a, const BoxedOptional& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const BoxedOptional& a, std::nullopt_t) { return !a.has_value(); }
  friend bool operator==(const BoxedOptional& a, const T& b) { return a.has_value() && *a == b; }

 private:
  std::unique_ptr<T> value_;
};

// The stages of an unmerged path, or none.
using OptionalStages = BoxedOptional<UnmergedStages>;

struct StatusEntry {
  std::optional<RepoPath> original_path;  // source of a rename or copy
  BoxedOptional<std::string> index_id;    // object id of the index entry; never all zeros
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
