#pragma once

// The body of the configuration jobs: a reload, a trust write or a preview-preference save
// performed on the calling thread, giving the result action the job sends. Writes of the user
// file hold the configuration-writer lock throughout. The job threads run it; the probe and the
// tests run it in place.

#include <filesystem>
#include <functional>
#include <optional>

#include "app/action.hpp"
#include "app/effect.hpp"
#include "config/writer_lock.hpp"
#include "theme/color_depth.hpp"

namespace ovix::tasks {

// Whether `perform_config` performs this effect: LoadConfig, PersistTrust, SavePreviewPreferences.
bool performs_config(const app::Effect& effect);

// The result action of `effect` (ConfigLoaded, or PreviewPreferencesSaved); none when it is not an
// effect this performs. `user_path` is the user file as start-up located it.
std::optional<app::Action> perform_config(const app::Effect& effect,
                                          const std::optional<std::filesystem::path>& user_path,
                                          theme::ColorDepth depth, config::ConfigWriterLock& writer_lock);

// A preview-preference save with the writer lock held throughout. Once the lock is held,
// `still_newest` decides whether this save still writes: when it says no, nothing is written and
// nothing is answered.
std::optional<app::Action::PreviewPreferencesSaved> perform_preview_save(
    const std::optional<std::filesystem::path>& user_path, theme::ColorDepth depth,
    config::ConfigWriterLock& writer_lock, const config::PreviewPreferences& preferences,
    const std::function<bool()>& still_newest);

}  // namespace ovix::tasks
