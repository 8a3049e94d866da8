#pragma once

// A configuration text read as a generic TOML table: every key and value as written, unknown
// keys included, nothing validated. The writers of the user file edit this table and write it
// back; its keys are held in ascending byte order.

#include <expected>
#include <string_view>
#include <toml++/toml.h>

#include "config/toml_error.hpp"

namespace ovix::config {

std::expected<toml::table, TomlError> parse_document(std::string_view text);

// Where the TOML reader found a node or key; nothing when it recorded no place.
std::optional<TextSpan> span_of(const toml::source_region& region);

}  // namespace ovix::config
