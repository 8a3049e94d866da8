#pragma once

// A configuration text read as a generic TOML table: every key and value as written, unknown
// keys included, nothing validated. The writers of the user file edit this table and write it
// back; its keys are held in ascending byte order.
//
// This is the one configuration header that includes the TOML library: the table is the editing
// surface of the writers and the input of the schema walk, and hiding it would mean copying its
// interface. Only the configuration's own sources and their tests include this header.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <toml++/toml.h>

#include "config/config_file.hpp"
#include "config/toml_error.hpp"
#include "config/writer_lock.hpp"
#include "platform/atomic_file.hpp"

namespace ovix::config {

std::expected<toml::table, TomlError> parse_document(std::string_view text);

// Where the TOML reader found a node or key; nothing when it recorded no place.
std::optional<TextSpan> span_of(const toml::source_region& region);

// The file as a generic document; a missing file is an empty one. Text that is not TOML is an
// InvalidData error whose text is the reader's report.
std::expected<toml::table, ConfigFileError> read_document(const std::filesystem::path& path);
// Its two steps: the file's text (empty when missing), and the document of a text.
std::expected<std::string, ConfigFileError> read_document_text(const std::filesystem::path& path);
std::expected<toml::table, ConfigFileError> document_of(std::string_view text);

// The TOML text of a document, every string written in basic (escaped, single-line) form. Text
// that would not read back as the same document is refused as InvalidData.
std::expected<std::string, ConfigFileError> serialise_document(const toml::table& document);

// Writes the document over `target` (see platform::replace_file_atomically): through a link, the
// file the link finally names is replaced and the link stays; a link to nothing is refused.
// Missing folders are created. The target keeps its old content when anything fails.
std::expected<void, ConfigFileError> write_atomically(const ConfigWriterLock::Guard& held,
                                                      const std::filesystem::path& target, const toml::table& document,
                                                      const platform::FileCalls& calls = platform::system_file_calls());

// The same for a text already made (and checked) by the caller.
std::expected<void, ConfigFileError> write_text_atomically(
    const ConfigWriterLock::Guard& held, const std::filesystem::path& target, std::string_view text,
    const platform::FileCalls& calls = platform::system_file_calls());

}  // namespace ovix::config
