#pragma once

// One Git run of the remote listing or the upstream resolution: a failed run is the listing's Git
// error, carried unchanged.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "git/command/git_output.hpp"
#include "git/command/git_settings.hpp"
#include "git/remote/remote_config_error.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::remote {

std::expected<GitOutput, RemoteConfigError> run_listing_command(const std::filesystem::path& repository,
                                                                std::vector<std::string> args,
                                                                std::vector<std::int32_t> accepted_exit_codes,
                                                                const GitSettings& settings,
                                                                const platform::CancelToken& cancel);

}  // namespace ovix::git::remote
