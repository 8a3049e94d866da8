#pragma once

// Where the user configuration file lives, and loading it into a ConfigState. Loading never
// fails: whatever goes wrong, the whole file is discarded and the built-in defaults apply with
// exactly one diagnostic saying why.

#include <filesystem>
#include <optional>
#include <string>

#include "config/config_state.hpp"
#include "theme/color_depth.hpp"

namespace ovix::config {

// The environment variables the location depends on; nothing for an unset variable.
struct ConfigLocationEnv {
  std::optional<std::string> ovix_config;      // OVIX_CONFIG
  std::optional<std::string> xdg_config_home;  // XDG_CONFIG_HOME
  std::optional<std::string> home;             // HOME
};

// OVIX_CONFIG when set and non-empty, used as given; set but empty means no path. Otherwise
// `ovix/config.toml` under XDG_CONFIG_HOME when it is set, non-empty and absolute, else under
// $HOME/.config when HOME is set and non-empty; else no path.
std::optional<std::filesystem::path> locate_user_config(const ConfigLocationEnv& env);

// The same, read from this process's environment.
std::optional<std::filesystem::path> user_config_path();

struct UserConfigLoad {
  ConfigState state;
  TrustedRepositories trusted;  // handed to apply_repository_config, never kept in the state
};

UserConfigLoad load_user_config(const std::optional<std::filesystem::path>& user_path, theme::ColorDepth detected);

}  // namespace ovix::config
