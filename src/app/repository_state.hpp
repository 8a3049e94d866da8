#pragma once

// What the application knows of its repository: still discovering it, a loaded context, or why
// there is none.

#include <filesystem>
#include <memory>
#include <variant>

#include "git/load_failure.hpp"
#include "git/repository/discovery.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {

struct RepositoryContextState {
  struct Discovering {
    friend bool operator==(const Discovering&, const Discovering&) = default;
  };
  struct Ready {
    std::shared_ptr<const model::RepositoryContext> context;  // equal when shared
    friend bool operator==(const Ready&, const Ready&) = default;
  };
  struct NotRepository {
    friend bool operator==(const NotRepository&, const NotRepository&) = default;
  };
  struct Bare {
    std::filesystem::path repository_path;  // as the user gave it
    git::repository::HeadState head;
    friend bool operator==(const Bare&, const Bare&) = default;
  };
  struct Unavailable {
    git::LoadFailure failure;
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };
  std::variant<Discovering, Ready, NotRepository, Bare, Unavailable> value;

  // The loaded context; null in every other state.
  const model::RepositoryContext* ready() const {
    const auto* r = std::get_if<Ready>(&value);
    return r != nullptr ? r->context.get() : nullptr;
  }
  friend bool operator==(const RepositoryContextState&, const RepositoryContextState&) = default;
};

}  // namespace ovix::app
