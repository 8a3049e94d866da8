#pragma once

// How far the repository load has come: not yet known, a ready context shared with snapshots and
// jobs, or why there is none.

#include <filesystem>
#include <memory>
#include <variant>
#include <vector>

#include "git/load_failure.hpp"
#include "git/repository/discovery.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {

struct RepositoryContextState {
  // The start state: nothing loaded yet.
  struct Discovering {
    friend bool operator==(const Discovering&, const Discovering&) = default;
  };
  struct Ready {
    std::shared_ptr<const model::RepositoryContext> context;
    friend bool operator==(const Ready&, const Ready&) = default;  // the same shared context
  };
  // The path is not inside a repository.
  struct NotRepository {
    friend bool operator==(const NotRepository&, const NotRepository&) = default;
  };
  // A repository without a working tree: nothing to show but what HEAD is.
  struct Bare {
    std::filesystem::path repository;  // as the user gave it
    git::repository::HeadState head;
    std::filesystem::path git_dir{};  // as discovery found it; the configuration is read for it
    friend bool operator==(const Bare&, const Bare&) = default;
  };
  struct Unavailable {
    git::LoadFailure failure;
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };

  std::variant<Discovering, Ready, NotRepository, Bare, Unavailable> value;

  // The ready context, or null.
  const model::RepositoryContext* ready() const {
    const auto* state = std::get_if<Ready>(&value);
    return state ? state->context.get() : nullptr;
  }

  friend bool operator==(const RepositoryContextState&, const RepositoryContextState&) = default;
};

}  // namespace ovix::app
