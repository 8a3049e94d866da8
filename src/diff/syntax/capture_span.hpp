#pragma once

// One labelled byte range of a highlighted text: a raw capture of a query, or a final span.

#include <cstdint>
#include <string>

namespace ovix::diff::syntax {

struct CaptureSpan {
  std::string name;           // the capture name without its at sign: "keyword", "markup.heading.1"
  std::uint64_t start = 0;    // first byte in the text
  std::uint64_t end = 0;      // byte after the range
  std::uint64_t pattern = 0;  // the query pattern that produced it, numbered from 0 in text order
  std::uint8_t layer = 0;     // 0 for the main tree (Markdown: blocks), 1 for a Markdown inline tree

  friend bool operator==(const CaptureSpan&, const CaptureSpan&) = default;
};

}  // namespace ovix::diff::syntax
