#pragma once

// Reading configuration files as text, and the errors of reading and writing them. The generic
// document, and writing it back, are in config/document.hpp.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ovix::config {

enum class FileErrorKind : std::uint8_t { Io, InvalidData, AlreadyExists };

struct ConfigFileError {
  FileErrorKind kind = FileErrorKind::Io;
  std::string text;  // what users read after the caller's own words
};

struct TextReadError {
  bool missing = false;  // nothing at the path
  std::string text;
};

// The most a configuration file may hold; no hand-written one comes near it.
inline constexpr std::size_t kMaxConfigFileBytes = std::size_t{1} << 20;

// The whole file as UTF-8 text, links followed. Anything but a regular file (a FIFO, a device) is
// refused without waiting or reading, and so is a file larger than kMaxConfigFileBytes.
std::expected<std::string, TextReadError> read_config_text(const std::filesystem::path& path);

// The text of a configuration file from its descriptor, with the same checks, limit and messages
// as `read_config_text`.
std::expected<std::string, TextReadError> read_config_fd(int fd);

// The bytes as text when they are UTF-8, else the read failure's text.
std::expected<std::string, std::string> utf8_text(std::string bytes);

// ".{name}.ovix-config-{pid}-{attempt}.tmp", `name` being the target's file name when it is
// UTF-8 and "config.toml" otherwise.
std::string temporary_file_name(const std::filesystem::path& target, pid_t pid, unsigned attempt);

}  // namespace ovix::config
