/*
 * Turns a repository load error into the text users read and into the failure handed to the
 * application. Both conversions visit the same variant with one lambda per alternative, so a new
 * alternative does not compile until each of them handles it. The failure reuses the display text,
 * except for process errors, which are converted by their own function.
 */
#include "git/repository/repository_error.hpp"

#include <fmt/format.h>

#include "platform/utf8.hpp"

namespace ovix::git::repository {

namespace {

// For messages only: bytes that are not UTF-8 do not survive, so the result must not be used to
// open the path.
std::string path_text(const std::filesystem::path& path) { return platform::lossy_utf8(path.native()); }

// Merges the lambdas into one visitor; without the using declaration, a call would be ambiguous
// between the bases' operators.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string RepositoryError::display() const {
  return std::visit(
      Overloaded{
          [](const AccessPath& e) {
            return fmt::format("could not access repository path '{}': {}", path_text(e.path), e.error.display());
          },
          [](const Git& e) { return e.error.display(); },
          [](const Malformed& e) { return fmt::format("Git returned malformed repository metadata: {}", e.text); },
          [](const Status& e) { return e.error.display(); },
          [](const OperationMetadata& e) {
            return fmt::format("could not inspect Git operation metadata '{}': {}", path_text(e.path),
                               e.error.display());
          },
      },
      value);
}

RepositoryError metadata_error(std::filesystem::path path, platform::IoError error) {
  return {RepositoryError::OperationMetadata{std::move(path), std::move(error)}};
}

LoadFailure context_failure(const RepositoryError& error) {
  return std::visit(
      Overloaded{
          [&](const RepositoryError::AccessPath& e) {
            // The path is passed on with its original bytes, unlike the lossy copy inside the
            // text.
            return LoadFailure{error.display(), e.path, LoadFailureKind::Io};
          },
          [&](const RepositoryError::OperationMetadata& e) {
            return LoadFailure{error.display(), e.path, LoadFailureKind::Io};
          },
          [](const RepositoryError::Git& e) { return process_failure(e.error); },
          [&](const RepositoryError::Malformed&) {
            return LoadFailure{error.display(), std::nullopt, LoadFailureKind::InvalidData};
          },
          [&](const RepositoryError::Status&) {
            return LoadFailure{error.display(), std::nullopt, LoadFailureKind::InvalidData};
          },
      },
      error.value);
}

}  // namespace ovix::git::repository
