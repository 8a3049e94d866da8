#pragma once

// A change parked until the user confirms it: the dialog that shows its scope, and what Confirm
// will run. The two are opened and closed together.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "git/mutation/confirmation_subject.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/remote/sync_request.hpp"

namespace ovix::app {

struct ConfirmationDialog {
  // The scope, copied from the parked request (a force-with-lease push has labels only).
  std::vector<std::filesystem::path> paths;
  std::vector<std::uint64_t> hunk_ids;
  std::vector<std::string> labels;
  git::mutation::ConfirmationSubject subject;
  std::uint16_t scroll = 0;

  friend bool operator==(const ConfirmationDialog&, const ConfirmationDialog&) = default;
};

struct PendingConfirmation {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  // A discard, an operation abort or skip, or a branch deletion.
  struct Mutation {
    git::mutation::MutationRequest request;
    friend bool operator==(const Mutation&, const Mutation&) = default;
  };
  // The amend command: the composer opens only once confirmed.
  struct AmendComposer {
    bool amend = true;
    friend bool operator==(const AmendComposer&, const AmendComposer&) = default;
  };
  // A force-with-lease push.
  struct Sync {
    git::remote::SyncRequest request;
    friend bool operator==(const Sync&, const Sync&) = default;
  };

  std::variant<None, Mutation, AmendComposer, Sync> value;

  friend bool operator==(const PendingConfirmation&, const PendingConfirmation&) = default;
};

}  // namespace ovix::app
