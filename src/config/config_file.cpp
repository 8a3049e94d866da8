#include "config/config_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <sstream>

#include <fmt/format.h>

#include "config/document.hpp"
#include "platform/file_read.hpp"
#include "platform/utf8.hpp"

namespace ovix::config {

std::expected<std::string, std::string> utf8_text(std::string bytes) {
  if (!platform::is_valid_utf8(bytes)) return std::unexpected("file content is not valid UTF-8");
  return bytes;
}

std::expected<std::string, TextReadError> read_config_text(const std::filesystem::path& path) {
  auto bytes = platform::read_file(path);
  if (!bytes) return std::unexpected(TextReadError{bytes.error().os_code == ENOENT, bytes.error().display()});
  auto text = utf8_text(std::move(*bytes));
  if (!text) return std::unexpected(TextReadError{false, std::move(text.error())});
  return std::move(*text);
}

std::expected<toml::table, ConfigFileError> read_document(const std::filesystem::path& path) {
  auto text = read_config_text(path);
  if (!text) {
    if (text.error().missing) return toml::table{};
    return std::unexpected(ConfigFileError{FileErrorKind::Io, std::move(text.error().text)});
  }
  auto document = parse_document(*text);
  if (!document) return std::unexpected(ConfigFileError{FileErrorKind::InvalidData, document.error().display()});
  return std::move(*document);
}

std::string temporary_file_name(const std::filesystem::path& target, pid_t pid, unsigned attempt) {
  const std::string name = target.filename().native();
  const bool usable = !name.empty() && platform::is_valid_utf8(name);
  return fmt::format(".{}.ovix-config-{}-{}.tmp", usable ? std::string_view(name) : "config.toml", pid, attempt);
}

std::expected<std::string, ConfigFileError> serialise_document(const toml::table& document) {
  // Literal and multi-line strings are left out: the writer emits them in forms that do not read
  // back as written (a value holding ''' and a line break, or one starting with a line break).
  constexpr auto flags = toml::format_flags::indentation | toml::format_flags::allow_unicode_strings |
                         toml::format_flags::allow_binary_integers | toml::format_flags::allow_octal_integers |
                         toml::format_flags::allow_hexadecimal_integers;
  try {
    std::ostringstream out;
    out << toml::toml_formatter(document, flags);
    std::string text = std::move(out).str();
    if (!text.empty() && text.back() != '\n') text += '\n';
    // The writer also leaves some keys bare that may not be (one holding a single quote, a tab or
    // a line break, such as a binding of the ' key), which would turn the user's file into one
    // that no longer parses. Text that does not read back as the document is never written.
    if (auto reread = parse_document(text); !reread || *reread != document) {
      return std::unexpected(
          ConfigFileError{FileErrorKind::InvalidData, "the TOML writer's text does not read back as the document"});
    }
    return text;
  } catch (const std::exception& error) {
    return std::unexpected(ConfigFileError{FileErrorKind::InvalidData, error.what()});
  }
}

std::expected<void, ConfigFileError> write_atomically(const std::filesystem::path& target, const toml::table& document,
                                                      const platform::FileCalls& calls) {
  auto text = serialise_document(document);
  if (!text) return std::unexpected(std::move(text.error()));
  const pid_t pid = ::getpid();
  auto replaced = platform::replace_file_atomically(
      target, *text, [&](unsigned attempt) { return temporary_file_name(target, pid, attempt); }, calls);
  if (replaced) return {};
  if (replaced.error().kind == platform::ReplaceFailure::NoTemporaryName) {
    return std::unexpected(
        ConfigFileError{FileErrorKind::AlreadyExists, "could not reserve an atomic config temporary file"});
  }
  return std::unexpected(
      ConfigFileError{FileErrorKind::Io, platform::IoError::from_errno(replaced.error().code).display()});
}

}  // namespace ovix::config
