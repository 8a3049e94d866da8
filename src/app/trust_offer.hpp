#pragma once

// What trusting the repository would change while something waits for it: its own `.ovix.toml`
// that was not read, and the programs its Git configuration names that reads run without.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/confirmation.hpp"
#include "app/repository_context_state.hpp"
#include "config/config_state.hpp"
#include "tui/one_line.hpp"

namespace ovix::app {

struct TrustOffer {
  std::filesystem::path repository;                         // the exact canonical path trusting lists
  bool possible = false;                                    // the user file can take it
  const config::RepositoryConfigUntrusted* file = nullptr;  // the ignored repository file, if any
  const git::repository::HeldBack* held_back = nullptr;     // the held-back programs, if any
};

// One setting trusting lets Git act on: the submodule whose own configuration sets it (its path
// from the root; empty for the repository itself), the included file that sets it (as Git names
// it; empty for the configuration's own file), its key and its value, unescaped.
struct HeldBackItem {
  std::string submodule;
  std::string origin;
  std::string key;
  std::string value;
  friend bool operator==(const HeldBackItem&, const HeldBackItem&) = default;
};

// Every held-back setting in the record, in the order the status row and the trust question list
// them: the repository's own, then each submodule's.
std::vector<HeldBackItem> held_back_items(const git::repository::HeldBack& held_back);

// Nothing when neither waits. Views into the arguments.
std::optional<TrustOffer> trust_offer(const config::ConfigState& config, const RepositoryContextState& repository);

// The question the trust key asks before anything is written: the offer's path, every held-back
// setting ("repository: key = \"value\"", the scope first: "submodule \"NAME\"", "include file
// \"PATH\"") and every setting of the repository file, whole and escaped for the dialog.
TrustQuestion trust_question(const TrustOffer& offer, const config::ConfigState& config);

// Something waits for a trust the user could give now.
bool trust_pending(const config::ConfigState& config, const RepositoryContextState& repository);

// The status row's text while programs are held back, in parts: the ignored file (a narrow row
// shortens its path), the keys of what is held back (shortened in the middle) and the way to
// trust; nothing when no program is held back.
std::optional<std::vector<tui::TextPart>> held_back_banner(const config::ConfigState& config,
                                                           const RepositoryContextState& repository);

}  // namespace ovix::app
