#pragma once

// What a confirmation dialog asks about, and the one line that names it.

#include <string>
#include <string_view>
#include <variant>

#include "git/mutation/mutation_kind.hpp"
#include "git/repository/discovery.hpp"

namespace ovix::git::mutation {

struct ConfirmationSubject {
  // A parked mutation request, by its kind and (for the operation kinds) the operation.
  struct Mutation {
    MutationKind kind = MutationKind::StagePaths;
    repository::OperationKind sub_kind = repository::OperationKind::Merge;
    friend bool operator==(const Mutation&, const Mutation&) = default;
  };
  // A parked force-with-lease push: what it rewrites and the remote object id the lease expects.
  struct ForceWithLease {
    std::string remote;
    std::string source_ref;
    std::string destination_ref;
    std::string expected_oid;
    friend bool operator==(const ForceWithLease&, const ForceWithLease&) = default;
  };

  std::variant<Mutation, ForceWithLease> value;

  friend bool operator==(const ConfirmationSubject&, const ConfirmationSubject&) = default;
};

// The text of one mutation kind ("stage paths", "abort rebase", "mark bisect commit untestable").
// The sub-kind matters only for the three operation kinds.
std::string_view describe_mutation(MutationKind kind, repository::OperationKind sub_kind);

// The line the confirmation dialog shows: the mutation's text, or "force push with explicit
// lease".
std::string_view describe_mutation(const ConfirmationSubject& subject);

}  // namespace ovix::git::mutation
