#pragma once

// Storing the four preview preferences in the user file, so they survive a restart.

#include <expected>
#include <filesystem>

#include "config/config_file.hpp"
#include "config/settings.hpp"
#include "config/writer_lock.hpp"
#include "theme/color_depth.hpp"

namespace ovix::config {

// Sets `layout`, `scope`, `whitespace` and `word-wrap` of the `preview` table, changing only those
// values (or adding those keys) and keeping every other byte of the file (see set_table_keys); a
// layout that cannot be edited so is refused and the file left as it was. A user file that does
// not load is never overwritten. Only a holder of the configuration-writer lock can call it.
std::expected<void, ConfigFileError> persist_preview_preferences(const ConfigWriterLock::Guard& held,
                                                                 const std::filesystem::path& user_path,
                                                                 theme::ColorDepth detected,
                                                                 const PreviewPreferences& preferences);

}  // namespace ovix::config
