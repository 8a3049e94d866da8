#pragma once

// What the Preview asks to be prepared: the diff request with the repository and the options it
// was planned with. Two requests are compared whole, before and after every action, to tell
// whether the Preview needs a new preparation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "config/settings.hpp"
#include "git/diff/diff_request.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {

struct PreviewRequest {
  std::filesystem::path worktree_root;  // of the ready repository context
  git::diff::DiffRequest request;
  model::DiscoveryGeneration generation;  // of the repository context the request was made from
  config::PreviewLayout layout = config::PreviewLayout::Unified;
  config::PreviewScope scope = config::PreviewScope::Patch;
  // Of the same context: it changes only with the generation.
  git::repository::HeldBack held_back{};

  friend bool operator==(const PreviewRequest&, const PreviewRequest&) = default;
};

// Whether two requests ask for the same preparation: both absent, or the same root, target
// (commits, ranges and stash keys included), generation, options, layout and scope, with paths
// compared component by component.
bool preview_request_eq(const std::optional<PreviewRequest>& a, const std::optional<PreviewRequest>& b);

// A request whose Changes paths are not listed yet but named by where they sit in the status
// map: a folder near the root covers most paths, and every key compares the request before and
// after it, so two plans of one context compare without a path being copied. The paths are
// listed by the diff job, off the user-interface thread.
struct PreviewPlan {
  PreviewRequest request;  // no paths while `covered` is set
  struct Covered {
    std::shared_ptr<const model::RepositoryContext> context;  // keeps `first` valid
    git::status::StatusMap::const_iterator first;
    std::size_t count = 0;  // entries from `first` on, in map order
    // The folder row the entries lie below; empty for a file row. Git is given it instead of
    // thousands of literal paths.
    std::filesystem::path folder;

    friend bool operator==(const Covered&, const Covered&) = default;
  };
  std::optional<Covered> covered;

  // The request with its paths.
  PreviewRequest listed() const;
};

// Appends the covered entries' paths to `paths`, in map order.
void list_covered_paths(const PreviewPlan::Covered& covered, std::vector<std::filesystem::path>& paths);

// As preview_request_eq on the listed requests.
bool preview_plan_eq(const std::optional<PreviewPlan>& a, const std::optional<PreviewPlan>& b);

}  // namespace ovix::app
