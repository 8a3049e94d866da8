/*
 * Compiles a query text with tree-sitter and copies out what highlight runs look up by number:
 * capture names by capture, text predicates by pattern. The first failure ends the work, whether
 * the library rejects the text or a pattern's predicates cannot be read. Either way position()
 * turns a byte offset into the line and column of the message.
 */
#include "diff/syntax/highlight_config.hpp"

#include <fmt/format.h>
#include <tree_sitter/api.h>

#include <algorithm>

namespace ovix::diff::syntax {

namespace {

std::string_view error_kind(TSQueryError error) {
  switch (error) {
    case TSQueryErrorNone: break;
    case TSQueryErrorSyntax: return "Invalid syntax";
    case TSQueryErrorNodeType: return "Invalid node type";
    case TSQueryErrorField: return "Invalid field";
    case TSQueryErrorCapture: return "Invalid capture";
    case TSQueryErrorStructure: return "Impossible pattern";
    case TSQueryErrorLanguage: return "Incompatible language";
  }
  return "Unknown error";
}

// "line L, column C" of a byte offset, both counted from 1, the column in bytes.
std::string position(std::string_view text, std::uint32_t offset) {
  // The clamp keeps the count within the text: an offset past the end is reported as the position
  // just after the last byte.
  const std::string_view before = text.substr(0, std::min<std::size_t>(offset, text.size()));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = before.size() - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
  return fmt::format("line {}, column {}", line, column);
}

}  // namespace

void QueryDelete::operator()(TSQuery* query) const noexcept { ts_query_delete(query); }

std::uint32_t HighlightConfig::pattern_count() const { return ts_query_pattern_count(query.get()); }

std::expected<HighlightConfig, SyntaxError> compile_highlight_query(Language language, const TSLanguage* grammar,
                                                                    std::string_view text) {
  if (grammar == nullptr) return std::unexpected(SyntaxError{SyntaxError::GrammarRejected{language}});
  const auto failed = [language](std::string message) {
    return std::unexpected(SyntaxError{SyntaxError::QueryCompile{language, std::move(message)}});
  };
  std::uint32_t error_offset = 0;
  TSQueryError error = TSQueryErrorNone;
  HighlightConfig config;
  config.query.reset(
      ts_query_new(grammar, text.data(), static_cast<std::uint32_t>(text.size()), &error_offset, &error));
  if (!config.query) return failed(fmt::format("{} at {}", error_kind(error), position(text, error_offset)));

  const std::uint32_t captures = ts_query_capture_count(config.query.get());
  config.capture_names.reserve(captures);
  for (std::uint32_t i = 0; i < captures; ++i) {
    std::uint32_t length = 0;
    const char* name = ts_query_capture_name_for_id(config.query.get(), i, &length);
    // The length comes from the library, and the bytes are copied, so views of these strings hold
    // for as long as the config does.
    config.capture_names.emplace_back(name, length);
  }
  const std::uint32_t patterns = config.pattern_count();
  config.predicates.reserve(patterns);
  for (std::uint32_t pattern = 0; pattern < patterns; ++pattern) {
    auto predicates = read_text_predicates(*config.query, pattern);
    if (!predicates) {
      const std::uint32_t start = ts_query_start_byte_for_pattern(config.query.get(), pattern);
      return failed(fmt::format("{} in the pattern at {}", predicates.error(), position(text, start)));
    }
    // One entry is pushed per pattern, even an empty one, because collect_captures indexes this
    // list with the match's pattern number.
    config.predicates.push_back(std::move(*predicates));
  }
  return config;
}

}  // namespace ovix::diff::syntax
