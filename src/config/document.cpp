#include "config/document.hpp"

namespace ovix::config {

std::optional<TextSpan> span_of(const toml::source_region& region) {
  if (region.begin.line == 0) return std::nullopt;
  return TextSpan{{region.begin.line, region.begin.column}, {region.end.line, region.end.column}};
}

std::expected<toml::table, TomlError> parse_document(std::string_view text) {
  // The reader reports syntax errors by throwing; they stop here.
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    return std::unexpected(TomlError{std::string(error.description()), span_of(error.source()), {}, std::string(text)});
  }
}

}  // namespace ovix::config
