#pragma once

// Reading configuration files as text and as generic documents, and writing a document back over
// the user file atomically.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <toml++/toml.h>

#include "platform/atomic_file.hpp"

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

// The whole file as UTF-8 text, links followed.
std::expected<std::string, TextReadError> read_config_text(const std::filesystem::path& path);

// The bytes as text when they are UTF-8, else the read failure's text.
std::expected<std::string, std::string> utf8_text(std::string bytes);

// The file as a generic document; a missing file is an empty one. Text that is not TOML is an
// InvalidData error whose text is the reader's report.
std::expected<toml::table, ConfigFileError> read_document(const std::filesystem::path& path);

// ".{name}.ovix-config-{pid}-{attempt}.tmp", `name` being the target's file name when it is
// UTF-8 and "config.toml" otherwise.
std::string temporary_file_name(const std::filesystem::path& target, pid_t pid, unsigned attempt);

// The TOML text of a document, every string written in basic (escaped, single-line) form. Text
// that would not read back as the same document is refused as InvalidData.
std::expected<std::string, ConfigFileError> serialise_document(const toml::table& document);

// Writes the document over `target` (see platform::replace_file_atomically); missing folders are
// created. The target keeps its old content when anything fails.
std::expected<void, ConfigFileError> write_atomically(const std::filesystem::path& target, const toml::table& document,
                                                      const platform::FileCalls& calls = platform::system_file_calls());

}  // namespace ovix::config
