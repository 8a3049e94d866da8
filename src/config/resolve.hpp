#pragma once

// One configuration file's record laid over base settings, every value checked on the way. The
// first refusal ends everything and nothing of the file applies.

#include <cstdint>
#include <expected>
#include <string>

#include "config/config_state.hpp"
#include "config/raw_config.hpp"
#include "config/settings.hpp"
#include "theme/color_depth.hpp"

namespace ovix::config {

enum class ConfigOrigin : std::uint8_t {
  User,        // every table allowed
  Repository,  // `trust` and `preview` refused
};

struct Resolved {
  Settings settings;
  TrustedRepositories trusted;  // empty unless the file has trust entries
};

// Keys the file does not set keep the base value. Refusal messages quote file values.
std::expected<Resolved, std::string> resolve(Settings base, const RawConfig& raw, theme::ColorDepth detected,
                                             ConfigOrigin origin);

}  // namespace ovix::config
