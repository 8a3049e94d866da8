#pragma once

// Trusting a repository: its exact canonical path is added to `trust.repositories` of the user
// file, and both files are loaded again.

#include <filesystem>
#include <optional>

#include "config/config_state.hpp"
#include "config/writer_lock.hpp"
#include "theme/color_depth.hpp"

namespace ovix::config {

// A complete new state: the user file reloaded and the repository file considered again. When
// trust could not be persisted, a diagnostic saying why is in front and the user file is left
// as it was. Only a holder of the configuration-writer lock can call it.
ConfigState persist_repository_trust(const ConfigWriterLock::Guard& held,
                                     const std::optional<std::filesystem::path>& user_path, theme::ColorDepth detected,
                                     const std::filesystem::path& repository);

}  // namespace ovix::config
