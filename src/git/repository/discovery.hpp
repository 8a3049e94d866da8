#pragma once

// What repository discovery finds out about a repository: its folders, what HEAD is, the current
// branch's upstream and the operation in progress. Immutable once built.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ovix::git::repository {

struct HeadState {
  // HEAD is a symbolic ref that resolves to a commit.
  struct Branch {
    std::string name;  // short branch name, its bytes as Git printed them (not always UTF-8)
    std::string id;    // commit id as Git printed it
    friend bool operator==(const Branch&, const Branch&) = default;
  };
  // HEAD is a symbolic ref to a branch without a commit yet.
  struct Unborn {
    std::string name;
    friend bool operator==(const Unborn&, const Unborn&) = default;
  };
  // HEAD names a commit directly.
  struct Detached {
    std::string id;
    friend bool operator==(const Detached&, const Detached&) = default;
  };

  std::variant<Branch, Unborn, Detached> value;

  bool is_unborn() const { return std::holds_alternative<Unborn>(value); }
  // The branch name of Branch and Unborn; nothing when detached.
  std::optional<std::string_view> branch_name() const;
  // The commit id of Branch and Detached; nothing when unborn.
  std::optional<std::string_view> commit_id() const;

  friend bool operator==(const HeadState&, const HeadState&) = default;
};

enum class OperationKind : std::uint8_t { Merge = 0, Rebase = 1, CherryPick = 2, Revert = 3, Bisect = 4 };
enum class OperationAction : std::uint8_t { Continue = 0, Abort = 1, Skip = 2 };

std::string_view operation_kind_name(OperationKind kind);      // "merge", "rebase", "cherry-pick", ...
std::string_view operation_action_name(OperationAction action);  // "continue", "abort", "skip"

// An ordered set of operation actions, iterated in ascending value order.
class OperationActions {
 public:
  OperationActions() = default;
  OperationActions(std::initializer_list<OperationAction> actions);

  bool contains(OperationAction action) const { return (bits_ & bit(action)) != 0; }
  void insert(OperationAction action) { bits_ = static_cast<std::uint8_t>(bits_ | bit(action)); }
  void erase(OperationAction action) { bits_ = static_cast<std::uint8_t>(bits_ & ~bit(action)); }
  bool empty() const { return bits_ == 0; }
  std::vector<OperationAction> list() const;

  friend bool operator==(const OperationActions&, const OperationActions&) = default;

 private:
  static std::uint8_t bit(OperationAction action) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(action));
  }
  std::uint8_t bits_ = 0;
};

struct OperationState {
  OperationKind kind = OperationKind::Merge;
  OperationActions actions;

  bool allows(OperationAction action) const { return actions.contains(action); }

  friend bool operator==(const OperationState&, const OperationState&) = default;
};

// The actions an operation of `kind` allows when detected, before conflicts are taken into
// account.
OperationActions default_actions(OperationKind kind);

struct RepositoryDiscovery {
  std::optional<std::filesystem::path> worktree_root;  // absolute, as Git printed it; absent when bare
  std::filesystem::path git_dir;                       // absolute, as Git printed it
  HeadState head;
  std::optional<std::string> upstream;                 // abbreviated upstream name of the current branch (bytes)
  std::optional<OperationState> operation;             // always absent when bare

  friend bool operator==(const RepositoryDiscovery&, const RepositoryDiscovery&) = default;
};

}  // namespace ovix::git::repository
