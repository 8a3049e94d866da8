#pragma once

// What trusting the repository would change while something waits for it: its own `.ovix.toml`
// that was not read, and the programs its Git configuration names that reads run without.

#include <filesystem>
#include <optional>
#include <string>

#include "app/repository_context_state.hpp"
#include "config/config_state.hpp"

namespace ovix::app {

struct TrustOffer {
  std::filesystem::path repository;                         // the exact canonical path trusting lists
  bool possible = false;                                    // the user file can take it
  const config::RepositoryConfigUntrusted* file = nullptr;  // the ignored repository file, if any
  const git::repository::HeldBack* held_back = nullptr;     // the held-back programs, if any
};

// Nothing when neither waits. Views into the arguments.
std::optional<TrustOffer> trust_offer(const config::ConfigState& config, const RepositoryContextState& repository);

// Something waits for a trust the user could give now.
bool trust_pending(const config::ConfigState& config, const RepositoryContextState& repository);

// The status row's text while programs are held back, naming them (and the ignored file); nothing
// when no program is held back.
std::optional<std::string> held_back_banner(const config::ConfigState& config,
                                            const RepositoryContextState& repository);

}  // namespace ovix::app
