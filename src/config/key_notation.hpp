#pragma once

// The compact notation that configuration files write key sequences in: plain characters, and
// bracketed keys such as <C-a>, <S-Tab>, <F12>, <lt>. Keys come out normalised: an ASCII capital
// is its small letter with Shift, Shift+Tab is BackTab.

#include <optional>
#include <string_view>
#include <vector>

#include "tui/key.hpp"

namespace ovix::config {

// Shorter than `whole` and equal to its first keys.
bool is_proper_prefix(const std::vector<tui::Key>& prefix, const std::vector<tui::Key>& whole);

// The keys of a sequence text; nothing when the text is not in the notation. The empty text
// gives an empty list (bindings refuse it).
std::optional<std::vector<tui::Key>> parse_key_sequence(std::string_view text);

}  // namespace ovix::config
