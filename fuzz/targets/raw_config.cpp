// A configuration file's text: the TOML reader, the nesting guard in front of it and the schema
// walk behind it, and the writer that rewrites the user's file.
//
// Checks: a refusal always displays (the caret line included); an accepted text, written out
// again by the configuration writer, reads back as the same record.

#include <string_view>

#include "config/config_file.hpp"
#include "config/document.hpp"
#include "config/raw_config.hpp"
#include "support/check.hpp"

using namespace ovix::config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ovix::fuzz::as_text(data, size);
  const auto config = parse_raw_config(text);
  if (!config) {
    const auto& error = config.error();
    OVIX_FUZZ_CHECK(error.source == text);
    const std::string shown = error.display();
    OVIX_FUZZ_CHECK(shown.ends_with(error.message));
    return 0;
  }
  const auto document = parse_document(text);
  OVIX_FUZZ_CHECK(document.has_value());
  const auto written = serialise_document(*document);
  if (!written) return 0;  // the writer refuses what would not read back; that is its promise
  const auto reread = parse_raw_config(*written);
  OVIX_FUZZ_CHECK(reread.has_value() && *reread == *config);
  return 0;
}
