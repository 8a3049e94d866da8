/*
 * Builds configuration messages as lists of text parts, where a part may carry a mark for how it
 * is shortened. status_parts picks a single message in a fixed order: an untrusted repository
 * file, then a rejected one, then the first diagnostic, which it passes to diagnostic_parts.
 */
#include "config/message_parts.hpp"

#include <fmt/format.h>

#include "config/display_text.hpp"

namespace ovix::config {

std::vector<tui::TextPart> diagnostic_parts(const ConfigDiagnostic& diagnostic) {
  const auto& source = diagnostic.source;
  const auto with_path = [&](std::string_view what) {
    return std::vector<tui::TextPart>{{std::string(what)},
                                      {display_path(source.path), tui::Fit::Path},
                                      {": "},
                                      {diagnostic.message, tui::Fit::Middle}};
  };
  switch (source.kind) {
    case DiagnosticSourceKind::User: return with_path("user config ");
    case DiagnosticSourceKind::Repository: return with_path("repository config ");
    // This kind shows no path, so it leaves the switch for the shorter form below.
    case DiagnosticSourceKind::UserPath: break;
  }
  return {{"user config path: "}, {diagnostic.message, tui::Fit::Middle}};
}

std::vector<tui::TextPart> status_parts(const ConfigState& state) {
  if (const auto* untrusted = std::get_if<RepositoryConfigUntrusted>(&state.repository_config)) {
    std::string_view tail = "t/Trust applies only this path";
    // The tail names what blocks trust. With the user config loaded or missing, the repository
    // path is the obstacle; with other states the user config has to be repaired first.
    if (!untrusted->trust_possible) {
      const bool user_usable =
          state.user_status == UserConfigStatus::Loaded || state.user_status == UserConfigStatus::Missing;
      tail = user_usable ? "canonical path is not UTF-8 and cannot be persisted in TOML"
                         : "repair user config before trust";
    }
    // The exact paths are what trusting means: they are never shortened.
    return {{fmt::format("UNTRUSTED \u00b7 {} ignored for exact canonical repo {} \u00b7 {}",
                         display_path(untrusted->file_path), display_path(untrusted->repository_path), tail)}};
  }
  if (const auto* rejected = std::get_if<RepositoryConfigRejected>(&state.repository_config)) {
    return {{"CONFIG ERROR \u00b7 repository config "}, {display_path(rejected->file_path), tui::Fit::Path}};
  }
  // An empty list means there is nothing to report; it also guards front() below.
  if (state.diagnostics.empty()) return {};
  return diagnostic_parts(state.diagnostics.front());
}

}  // namespace ovix::config
