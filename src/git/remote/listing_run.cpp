/*
 * Runs one Git command in the given repository and folds a failed run into the listing's own error
 * type, so a caller meets one error type for a process failure and for output it cannot parse.
 */
#include "git/remote/listing_run.hpp"

#include <utility>

#include "git/command/runner.hpp"

namespace ovix::git::remote {

std::expected<GitOutput, RemoteConfigError> run_listing_command(const std::filesystem::path& repository,
                                                                std::vector<std::string> args,
                                                                std::vector<std::int32_t> accepted_exit_codes,
                                                                const GitSettings& settings,
                                                                const platform::CancelToken& cancel) {
  auto command = GitCommand::make(repository, std::move(args)).with_accepted_exit_codes(std::move(accepted_exit_codes));
  auto output = run(settings, command, cancel);
  // The process error is moved in whole, which lets remotes_failure still derive the failure class
  // from it.
  if (!output) return std::unexpected(RemoteConfigError{RemoteConfigError::Git{std::move(output.error())}});
  return std::move(*output);
}

}  // namespace ovix::git::remote
