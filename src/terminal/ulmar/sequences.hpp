#pragma once

// The sibling terminal's private OSC 777 sequences written by the terminal modes.

#include <cstdint>
#include <string>

namespace ovix::terminal::ulmar {

enum class PaneCommand : uint8_t { Navigate = 0, Resize = 1 };
enum class PaneDirection : uint8_t { Left = 0, Down = 1, Up = 2, Right = 3 };

// Clears every shape the terminal draws under the frame.
std::string empty_shape_frame();
std::string claim_pane_controls_sequence();
std::string release_pane_controls_sequence();
std::string pane_command_sequence(PaneCommand kind, PaneDirection direction);

}  // namespace ovix::terminal::ulmar
