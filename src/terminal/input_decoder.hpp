#pragma once

// Terminal input decoding: bytes in, events out. Pure: no descriptor, no clock. A sequence cut
// between two reads waits in the decoder; the caller decides when the grace for a lone Esc is
// over and calls time_out.

#include <string>
#include <string_view>
#include <vector>

#include "terminal/event.hpp"

namespace ovix::terminal {

class InputDecoder {
 public:
  // Decodes `bytes` after whatever is still buffered and appends every complete event to `out`.
  // Unknown and malformed sequences are dropped.
  void feed(std::string_view bytes, std::vector<Event>& out);

  // No more bytes came within the grace: a lone Esc is the Esc key, a lone ESC [ or ESC O the
  // Alt key of that character; any other cut-off sequence is dropped. A paste keeps waiting.
  void time_out(std::vector<Event>& out);

  // An incomplete escape sequence or character is buffered (a paste in progress does not count).
  bool waiting_for_more() const { return !in_paste_ && !buffer_.empty(); }

 private:
  std::string buffer_;
  bool in_paste_ = false;
  std::string paste_;
};

// Decodes one complete byte string, then times out what is left. For tests and tools.
std::vector<Event> decode_all(std::string_view bytes);

}  // namespace ovix::terminal
