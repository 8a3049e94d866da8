#include "config/config_state.hpp"

#include <fmt/format.h>

#include "config/display_text.hpp"

namespace ovix::config {

ConfigState failed_user_state(const std::filesystem::path& user_path, Settings settings, UserConfigStatus status,
                              std::string message) {
  std::vector<ConfigDiagnostic> diagnostics{
      {DiagnosticSource::user(user_path), std::move(message), DiagnosticSeverity::Error}};
  return ConfigState{std::move(settings), std::move(diagnostics), user_path, RepositoryConfigNone{}, status};
}

std::string diagnostic_line(const ConfigDiagnostic& diagnostic) {
  const auto& source = diagnostic.source;
  switch (source.kind) {
    case DiagnosticSourceKind::User:
      return fmt::format("user config {}: {}", display_path(source.path), diagnostic.message);
    case DiagnosticSourceKind::Repository:
      return fmt::format("repository config {}: {}", display_path(source.path), diagnostic.message);
    case DiagnosticSourceKind::UserPath:
      break;
  }
  return "user config path: " + diagnostic.message;
}

std::optional<std::string> status_text(const ConfigState& state) {
  if (const auto* untrusted = std::get_if<RepositoryConfigUntrusted>(&state.repository_config)) {
    std::string_view tail = "t/Trust applies only this path";
    if (!untrusted->trust_possible) {
      const bool user_usable =
          state.user_status == UserConfigStatus::Loaded || state.user_status == UserConfigStatus::Missing;
      tail = user_usable ? "canonical path is not UTF-8 and cannot be persisted in TOML"
                         : "repair user config before trust";
    }
    return fmt::format("UNTRUSTED \u00b7 {} ignored for exact canonical repo {} \u00b7 {}",
                       display_path(untrusted->file_path), display_path(untrusted->repository_path), tail);
  }
  if (const auto* rejected = std::get_if<RepositoryConfigRejected>(&state.repository_config)) {
    return fmt::format("CONFIG ERROR \u00b7 repository config {}", display_path(rejected->file_path));
  }
  if (state.diagnostics.empty()) return std::nullopt;
  return diagnostic_line(state.diagnostics.front());
}

void insert_diagnostic_first(std::vector<ConfigDiagnostic>& diagnostics, ConfigDiagnostic diagnostic) {
  diagnostics.insert(diagnostics.begin(), std::move(diagnostic));
}

}  // namespace ovix::config
