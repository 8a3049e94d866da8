/*
 * Hands a text to the parser through a callback that returns everything from the requested offset
 * onwards. The callback receives the address of parse_text's own parameter, which suffices because
 * the parser reads only during the call.
 */
#include "diff/syntax/parse_handles.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ovix::diff::syntax {

namespace {

// Everything from the requested offset to the end, in place.
const char* read_rest(void* payload, std::uint32_t byte_index, TSPoint, std::uint32_t* bytes_read) {
  const auto* text = static_cast<const std::string_view*>(payload);
  // Zero bytes read is how the parser learns that the text has ended.
  if (byte_index >= text->size()) {
    *bytes_read = 0;
    return "";
  }
  const std::size_t rest = text->size() - byte_index;
  *bytes_read = static_cast<std::uint32_t>(std::min<std::size_t>(rest, std::numeric_limits<std::uint32_t>::max()));
  return text->data() + byte_index;
}

}  // namespace

TreeHandle parse_text(TSParser& parser, std::string_view text) {
  const TSInput input{const_cast<std::string_view*>(&text), &read_rest, TSInputEncodingUTF8, nullptr};
  return TreeHandle(ts_parser_parse(&parser, nullptr, input));
}

}  // namespace ovix::diff::syntax
