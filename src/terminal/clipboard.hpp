#pragma once

// Putting a copied text on the terminal's clipboard (OSC 52).

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/capabilities.hpp"
#include "terminal/sequence_error.hpp"

namespace ovix::terminal {

// Nothing when the terminal offers no clipboard; the finished sequence; or ClipboardLimit when
// the text is longer than 1 MiB or holds a NUL byte.
std::expected<std::optional<std::string>, TerminalSequenceError> encode_clipboard(
    const TerminalCapabilities& capabilities, std::string_view text);

}  // namespace ovix::terminal
