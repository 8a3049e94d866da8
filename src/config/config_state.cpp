/*
 * Builds the state left by a failed user file and turns diagnostics into single strings, joining
 * parts whose wording is decided elsewhere. A failed state starts with no repository
 * configuration.
 */
#include "config/config_state.hpp"

#include "config/display_text.hpp"
#include "config/message_parts.hpp"

namespace ovix::config {

ConfigState failed_user_state(const std::filesystem::path& user_path, Settings settings, UserConfigStatus status,
                              std::string message) {
  std::vector<ConfigDiagnostic> diagnostics{
      {DiagnosticSource::user(user_path), std::move(message), DiagnosticSeverity::Error}};
  return ConfigState{std::move(settings), std::move(diagnostics), user_path, RepositoryConfigNone{}, status};
}

std::string diagnostic_line(const ConfigDiagnostic& diagnostic) {
  return tui::join_parts(diagnostic_parts(diagnostic));
}

std::optional<std::string> status_text(const ConfigState& state) {
  const auto parts = status_parts(state);
  if (parts.empty()) return std::nullopt;
  return tui::join_parts(parts);
}

void insert_diagnostic_first(std::vector<ConfigDiagnostic>& diagnostics, ConfigDiagnostic diagnostic) {
  // Earlier diagnostics keep their order behind the new one, which becomes the status row's
  // diagnostic unless the repository file's state takes precedence.
  diagnostics.insert(diagnostics.begin(), std::move(diagnostic));
}

}  // namespace ovix::config
