#pragma once

// A repository's own `.ovix.toml`, applied over the user's settings only when the user trusted
// that exact canonical repository path.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_state.hpp"
#include "theme/color_depth.hpp"

namespace ovix::config {

inline constexpr std::string_view kRepositoryFileName = ".ovix.toml";

// The repository path with every link, `.` and `..` resolved (realpath), used exactly as
// returned; or "could not resolve exact canonical repository path: {os error}".
std::expected<std::filesystem::path, std::string> canonical_repository_path(const std::filesystem::path& repository);

// Whether the trust list names the canonical repository path, byte for byte (a path that is not
// UTF-8 can never be listed).
bool is_trusted(const TrustedRepositories& trusted, const std::filesystem::path& canonical);

// The trust list of the user file at `user_path`, as loading it gives it: empty when there is no
// path or the file is missing, unreadable or invalid.
TrustedRepositories read_trust_list(const std::optional<std::filesystem::path>& user_path);

// `state` with the repository file considered: applied, ignored as untrusted, or rejected. The
// user's settings, status and diagnostics stay unless the file is applied; every diagnostic added
// goes to the front. Consumes `trusted`, as load_user_config returned it.
ConfigState apply_repository_config(ConfigState state, TrustedRepositories trusted,
                                    const std::filesystem::path& repository, theme::ColorDepth detected);

}  // namespace ovix::config
