/*
 * Finds the user's configuration file from environment values and turns it into settings, a status
 * and a list of trusted repositories. Loading goes through reading, parsing and resolving, and the
 * first step that fails ends it with the built-in defaults, an empty trust list and a status
 * telling the failures apart. Persisting trust relies on that status to decide whether the file
 * may be edited.
 */
#include "config/user_config.hpp"

#include <cstdlib>

#include "config/config_file.hpp"
#include "config/raw_config.hpp"
#include "config/resolve.hpp"

namespace ovix::config {

namespace {

// Keeps unset (nullopt) apart from set but empty, a difference locate_user_config depends on for
// OVIX_CONFIG.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Starts with "; " because it is appended to a failure's text, after the last line when a TOML
// report spans several.
constexpr std::string_view kDefaultsActive = "; built-in defaults are active";

}  // namespace

std::optional<std::filesystem::path> locate_user_config(const ConfigLocationEnv& env) {
  if (env.ovix_config) {
    // An empty value ends the search instead of falling through to the other variables, which
    // gives a way to run without a user file.
    if (env.ovix_config->empty()) return std::nullopt;
    return std::filesystem::path(*env.ovix_config);
  }
  std::filesystem::path base;
  // A relative value is passed over, not refused: with XDG_CONFIG_HOME=conf and HOME=/home/u the
  // result is /home/u/.config/ovix/config.toml.
  if (env.xdg_config_home && !env.xdg_config_home->empty() && env.xdg_config_home->front() == '/') {
    base = *env.xdg_config_home;
  } else if (env.home && !env.home->empty()) {
    base = std::filesystem::path(*env.home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "ovix" / "config.toml";
}

std::optional<std::filesystem::path> user_config_path() {
  // The order must follow the fields of ConfigLocationEnv; all three have the same type, so a swap
  // would still compile.
  return locate_user_config({environment("OVIX_CONFIG"), environment("XDG_CONFIG_HOME"), environment("HOME")});
}

UserConfigLoad load_user_config(const std::optional<std::filesystem::path>& user_path, theme::ColorDepth detected) {
  Settings defaults = default_settings(detected);
  if (!user_path) {
    std::vector<ConfigDiagnostic> diagnostics{
        {DiagnosticSource::user_path(), "no platform user-config path is available; built-in defaults are active",
         DiagnosticSeverity::Warning}};
    return {ConfigState{std::move(defaults), std::move(diagnostics), std::nullopt, RepositoryConfigNone{},
                        UserConfigStatus::Unavailable},
            {}};
  }
  const auto& path = *user_path;
  auto text = read_config_text(path);
  if (!text) {
    // A missing file is an ordinary first run, hence Info and a status of its own, which still
    // lets trust be persisted; other read failures become Unavailable.
    if (text.error().missing) {
      std::vector<ConfigDiagnostic> diagnostics{{DiagnosticSource::user(path),
                                                 "file is missing; built-in defaults are active",
                                                 DiagnosticSeverity::Info}};
      return {ConfigState{std::move(defaults), std::move(diagnostics), path, RepositoryConfigNone{},
                          UserConfigStatus::Missing},
              {}};
    }
    return {failed_user_state(path, std::move(defaults), UserConfigStatus::Unavailable,
                              "could not read file: " + text.error().text + std::string(kDefaultsActive)),
            {}};
  }
  auto raw = parse_raw_config(*text);
  if (!raw) {
    return {failed_user_state(path, std::move(defaults), UserConfigStatus::Invalid,
                              "could not parse TOML: " + raw.error().display() + std::string(kDefaultsActive)),
            {}};
  }
  // `defaults` is passed without a move because the failure branch below still needs it whole.
  auto resolved = resolve(defaults, *raw, detected, ConfigOrigin::User);
  if (!resolved) {
    return {failed_user_state(path, std::move(defaults), UserConfigStatus::Invalid,
                              resolved.error() + std::string(kDefaultsActive)),
            {}};
  }
  return {ConfigState{std::move(resolved->settings), {}, path, RepositoryConfigNone{}, UserConfigStatus::Loaded},
          std::move(resolved->trusted)};
}

}  // namespace ovix::config
