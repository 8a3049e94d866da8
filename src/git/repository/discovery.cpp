/*
 * Maps the operation enums to display text and to the actions each operation starts with, and
 * reads names and ids out of a HEAD state. Text lookup uses the enum value as an array index, so
 * the tables must follow the enumerators' order. Action sets are filled through `insert` and read
 * back through `contains`.
 */
#include "git/repository/discovery.hpp"

#include <array>

namespace ovix::git::repository {

namespace {

constexpr std::array<std::string_view, 5> kKindNames{"merge", "rebase", "cherry-pick", "revert", "bisect"};
// Checks the length only: a reordered enumerator still compiles but yields the wrong name.
static_assert(kKindNames.size() == static_cast<std::size_t>(OperationKind::Bisect) + 1);

constexpr std::array<std::string_view, 3> kActionNames{"continue", "abort", "skip"};
static_assert(kActionNames.size() == static_cast<std::size_t>(OperationAction::Skip) + 1);

}  // namespace

// The view points into this HeadState's own string, so it must not outlive or survive a change to
// `value`.
std::optional<std::string_view> HeadState::branch_name() const {
  if (const auto* branch = std::get_if<Branch>(&value)) return branch->name;
  if (const auto* unborn = std::get_if<Unborn>(&value)) return unborn->name;
  return std::nullopt;
}

std::optional<std::string_view> HeadState::commit_id() const {
  if (const auto* branch = std::get_if<Branch>(&value)) return branch->id;
  if (const auto* detached = std::get_if<Detached>(&value)) return detached->id;
  return std::nullopt;
}

std::string_view operation_kind_name(OperationKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::string_view operation_action_name(OperationAction action) {
  return kActionNames[static_cast<std::size_t>(action)];
}

OperationActions::OperationActions(std::initializer_list<OperationAction> actions) {
  for (OperationAction action : actions) insert(action);
}

std::vector<OperationAction> OperationActions::list() const {
  std::vector<OperationAction> out;
  for (auto action : {OperationAction::Continue, OperationAction::Abort, OperationAction::Skip}) {
    if (contains(action)) out.push_back(action);
  }
  return out;
}

// Merge has no Skip and Bisect no Continue; for example Merge gives bits 1 | 2 = 3, Bisect 2 | 4 =
// 6. A value outside the enumerators gives the empty set.
OperationActions default_actions(OperationKind kind) {
  using enum OperationAction;
  switch (kind) {
    case OperationKind::Merge: return {Continue, Abort};
    case OperationKind::Rebase:
    case OperationKind::CherryPick:
    case OperationKind::Revert: return {Continue, Abort, Skip};
    case OperationKind::Bisect: return {Abort, Skip};
  }
  return {};
}

}  // namespace ovix::git::repository
