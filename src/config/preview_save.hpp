#pragma once

// Storing the four preview preferences in the user file, so they survive a restart.

#include <expected>
#include <filesystem>

#include "config/config_file.hpp"
#include "config/settings.hpp"
#include "config/writer_lock.hpp"
#include "theme/color_depth.hpp"

namespace ovix::config {

// Sets `layout`, `scope`, `whitespace` and `word-wrap` of the `preview` table, keeping every other
// key and table of the file (comments and formatting are not kept). A user file that does not
// load is never overwritten. Only a holder of the configuration-writer lock can call it.
std::expected<void, ConfigFileError> persist_preview_preferences(const ConfigWriterLock::Guard& held,
                                                                 const std::filesystem::path& user_path,
                                                                 theme::ColorDepth detected,
                                                                 const PreviewPreferences& preferences);

}  // namespace ovix::config
