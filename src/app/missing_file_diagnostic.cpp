/*
 * Erases in place the user-file diagnostics whose message equals one fixed text exactly; a
 * different wording or source kind is kept.
 */
#include "app/missing_file_diagnostic.hpp"

#include <string_view>

namespace ovix::app {

void drop_missing_file_diagnostic(std::vector<config::ConfigDiagnostic>& diagnostics) {
  constexpr std::string_view kMissing = "file is missing; built-in defaults are active";
  std::erase_if(diagnostics, [&](const config::ConfigDiagnostic& d) {
    return d.source.kind == config::DiagnosticSourceKind::User && d.message == kMissing;
  });
}

}  // namespace ovix::app
