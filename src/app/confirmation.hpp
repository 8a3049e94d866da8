#pragma once

// A change parked until the user confirms it: the dialog that shows its scope, and what Confirm
// will run. The two are opened and closed together.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "git/mutation/confirmation_subject.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/remote/sync_request.hpp"

namespace ovix::app {

// Whether to trust the repository, with everything trusting lets run or applies in view.
struct TrustQuestion {
  std::filesystem::path repository;                // the exact canonical path trusting lists
  std::vector<std::string> programs;               // the held-back Git programs, one escaped line each
  std::optional<std::filesystem::path> file;       // the repository's own file, if it has one
  std::vector<std::string> settings;               // what that file would apply, one escaped line each
  std::optional<std::string> file_refused;         // or why it would apply nothing, not yet escaped
  std::optional<std::filesystem::path> user_file;  // where the path is written

  friend bool operator==(const TrustQuestion&, const TrustQuestion&) = default;
};

struct ConfirmationDialog {
  // The scope, copied from the parked request (a force-with-lease push has labels only).
  std::vector<std::filesystem::path> paths;
  std::vector<std::uint64_t> hunk_ids;
  std::vector<std::string> labels;
  git::mutation::ConfirmationSubject subject;
  std::uint16_t scroll = 0;
  // Set instead of a scope when the question is whether to trust the repository; the subject
  // then means nothing.
  std::optional<TrustQuestion> trust = std::nullopt;

  friend bool operator==(const ConfirmationDialog&, const ConfirmationDialog&) = default;
};

// The dialog that asks the trust question.
inline ConfirmationDialog trust_confirmation(TrustQuestion question) {
  using Subject = git::mutation::ConfirmationSubject;
  return {{}, {}, {}, Subject{Subject::Mutation{}}, 0, std::move(question)};
}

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
  // Trusting the repository the dialog's question names.
  struct Trust {
    friend bool operator==(const Trust&, const Trust&) = default;
  };

  std::variant<None, Mutation, AmendComposer, Sync, Trust> value;

  friend bool operator==(const PendingConfirmation&, const PendingConfirmation&) = default;
};

}  // namespace ovix::app
