/*
 * Reads configuration files by path or by descriptor and names the temporary files used to replace
 * them. Both readers pass the platform's result through one function, which words each failure and
 * then checks the bytes as UTF-8, so the two fail alike. Only an absent file sets `missing`, which
 * lets the document reader treat it as empty text instead of an error.
 */
#include "config/config_file.hpp"

#include <cerrno>

#include <fmt/format.h>

#include "platform/file_read.hpp"
#include "platform/utf8.hpp"

namespace ovix::config {

std::expected<std::string, std::string> utf8_text(std::string bytes) {
  if (!platform::is_valid_utf8(bytes)) return std::unexpected("file content is not valid UTF-8");
  return bytes;
}

namespace {

std::expected<std::string, TextReadError> config_text(std::expected<std::string, platform::RegularReadError> bytes) {
  if (!bytes) {
    const auto& error = bytes.error();
    switch (error.kind) {
      case platform::RegularReadFailure::Missing:
        return std::unexpected(TextReadError{true, platform::IoError::from_errno(ENOENT).display()});
      case platform::RegularReadFailure::NotRegular:
        return std::unexpected(TextReadError{false, "not a regular file"});
      case platform::RegularReadFailure::TooLarge:
        return std::unexpected(TextReadError{
            false, fmt::format("file is {} bytes, more than the limit of {} bytes", error.size, kMaxConfigFileBytes)});
      case platform::RegularReadFailure::Io:
        break;
    }
    // Io breaks out of the switch to get here, because its text comes from the error the platform
    // reported.
    return std::unexpected(TextReadError{false, error.error.display()});
  }
  auto text = utf8_text(std::move(*bytes));
  if (!text) return std::unexpected(TextReadError{false, std::move(text.error())});
  return std::move(*text);
}

}  // namespace

std::expected<std::string, TextReadError> read_config_text(const std::filesystem::path& path) {
  return config_text(platform::read_regular_file(path, kMaxConfigFileBytes));
}

std::expected<std::string, TextReadError> read_config_fd(int fd) {
  return config_text(platform::read_regular_fd(fd, kMaxConfigFileBytes));
}

std::string temporary_file_name(const std::filesystem::path& target, pid_t pid, unsigned attempt) {
  const std::string name = target.filename().native();
  // A target without a file name, such as a path ending in a slash, also falls back to
  // config.toml. For conf.toml, pid 12 and attempt 0 the result is
  // .conf.toml.ovix-config-12-0.tmp.
  const bool usable = !name.empty() && platform::is_valid_utf8(name);
  return fmt::format(".{}.ovix-config-{}-{}.tmp", usable ? std::string_view(name) : "config.toml", pid, attempt);
}

}  // namespace ovix::config
