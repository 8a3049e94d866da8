#pragma once

// One labelled byte range of a highlighted text: a raw capture of a query, or a final span.

#include <cstdint>
#include <limits>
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

// A raw capture as collected, before the sweep. A large file gives hundreds of thousands of them,
// so the name is a number into a list of names the collector keeps (capture numbers of the
// query, those of a second layer after the first's) and collecting copies no text.
struct RawCapture {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t pattern = 0;
  std::uint32_t name = 0;
  std::uint8_t layer = 0;
};

// The bytes [start, end) of a text that a capture collection or a sweep is asked about; by default
// the whole text.
struct CaptureWindow {
  std::uint64_t start = 0;
  std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace ovix::diff::syntax
