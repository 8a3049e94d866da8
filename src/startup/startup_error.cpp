/*
 * Turns the stored alternative into one message. kind() is the variant's index, so a case can take
 * its struct with std::get unchecked; if the order of Kind and Value ever differed, std::get would
 * throw std::bad_variant_access.
 */
#include "startup/startup_error.hpp"

namespace ovix::startup {

std::string StartupError::display() const {
  switch (kind()) {
    case Kind::Argument:
      // Both alternatives have a text member, so one generic lambda serves them, and no prefix is
      // added.
      return std::visit([](const auto& parsed) { return parsed.text; }, std::get<Argument>(value).parsed);
    case Kind::CurrentDirectory:
      return "could not determine the current directory: " + std::get<CurrentDirectory>(value).error.display();
    case Kind::RepositoryMissing:
      return "repository path does not exist: " + std::get<RepositoryMissing>(value).path.string();
    case Kind::NotDirectory:
      return "repository path is not a directory: " + std::get<NotDirectory>(value).path.string();
    case Kind::InspectRepository: {
      const auto& e = std::get<InspectRepository>(value);
      return "could not inspect repository path '" + e.path.string() + "': " + e.error.display();
    }
    case Kind::DiagnosticLog: {
      const auto& e = std::get<DiagnosticLog>(value);
      return "could not open diagnostic log '" + e.path.string() + "': " + e.error.display();
    }
    case Kind::DiagnosticsInit:
      return "could not initialize diagnostics: " + std::get<DiagnosticsInit>(value).error;
    case Kind::Terminal:
      return "terminal application failed: " + std::get<Terminal>(value).error.display_with_step();
  }
  // Reached when no case matches, as for a valueless variant, whose index narrows to 255.
  return {};
}

}  // namespace ovix::startup
