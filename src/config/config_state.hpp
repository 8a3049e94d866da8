#pragma once

// The loaded configuration: the settings in force, the diagnostics that explain where they came
// from, and what became of the user file and of the repository file.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "config/raw_config.hpp"
#include "config/settings.hpp"

namespace ovix::config {

enum class DiagnosticSourceKind : std::uint8_t {
  User = 0,        // the user file; shown as "user config {path}"
  Repository = 1,  // the path given for, or of, the repository file; "repository config {path}"
  UserPath = 2,    // no user path could be found; "user config path"
};

struct DiagnosticSource {
  DiagnosticSourceKind kind = DiagnosticSourceKind::UserPath;
  std::filesystem::path path{};  // empty for UserPath

  static DiagnosticSource user(std::filesystem::path path) { return {DiagnosticSourceKind::User, std::move(path)}; }
  static DiagnosticSource repository(std::filesystem::path path) {
    return {DiagnosticSourceKind::Repository, std::move(path)};
  }
  static DiagnosticSource user_path() { return {DiagnosticSourceKind::UserPath, {}}; }
  friend bool operator==(const DiagnosticSource&, const DiagnosticSource&) = default;
};

enum class DiagnosticSeverity : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

struct ConfigDiagnostic {
  DiagnosticSource source;
  std::string message;
  DiagnosticSeverity severity = DiagnosticSeverity::Info;
  friend bool operator==(const ConfigDiagnostic&, const ConfigDiagnostic&) = default;
};

enum class UserConfigStatus : std::uint8_t {
  Loaded = 0,       // read, parsed and valid
  Missing = 1,      // no file at the path
  Invalid = 2,      // not TOML, or refused by validation
  Unavailable = 3,  // no path, or the file could not be read
};

// No repository file was considered, or none exists.
struct RepositoryConfigNone {
  friend bool operator==(const RepositoryConfigNone&, const RepositoryConfigNone&) = default;
};
// The trusted file was resolved and its settings are in force.
struct RepositoryConfigApplied {
  std::filesystem::path repository_path;  // exact canonical repository path
  std::filesystem::path file_path;
  friend bool operator==(const RepositoryConfigApplied&, const RepositoryConfigApplied&) = default;
};
// A file exists but its repository is not trusted; nothing of it applies. It was read all the
// same (reading it runs nothing), so that the user sees what trusting would apply.
struct RepositoryConfigUntrusted {
  std::filesystem::path repository_path;
  std::filesystem::path file_path;
  bool trust_possible = false;
  // The settings as written, when trusting would apply them; else why the file would be refused
  // as a whole.
  std::expected<RawConfig, std::string> would_apply = RawConfig{};
  friend bool operator==(const RepositoryConfigUntrusted&, const RepositoryConfigUntrusted&) = default;
};
// The file could not be used and was ignored.
struct RepositoryConfigRejected {
  std::filesystem::path repository_path;
  std::filesystem::path file_path;
  friend bool operator==(const RepositoryConfigRejected&, const RepositoryConfigRejected&) = default;
};

using RepositoryConfigState =
    std::variant<RepositoryConfigNone, RepositoryConfigApplied, RepositoryConfigUntrusted, RepositoryConfigRejected>;

struct ConfigState {
  Settings settings;
  std::vector<ConfigDiagnostic> diagnostics;  // the front one is what the status row shows
  std::optional<std::filesystem::path> user_path;
  RepositoryConfigState repository_config;
  UserConfigStatus user_status = UserConfigStatus::Unavailable;
  friend bool operator==(const ConfigState&, const ConfigState&) = default;
};

// Trusted repository paths from the user file: byte-exact texts in ascending byte order.
using TrustedRepositories = std::set<std::string>;

// The state of a user file that failed: `settings` with one Error diagnostic on the user file.
ConfigState failed_user_state(const std::filesystem::path& user_path, Settings settings, UserConfigStatus status,
                              std::string message);

// "{source}: {message}", the source as shown above.
std::string diagnostic_line(const ConfigDiagnostic& diagnostic);

// The status row's configuration text: the repository file's state when it was ignored or
// rejected, else the front diagnostic's line; nothing when there is nothing to say.
std::optional<std::string> status_text(const ConfigState& state);

void insert_diagnostic_first(std::vector<ConfigDiagnostic>& diagnostics, ConfigDiagnostic diagnostic);

}  // namespace ovix::config
