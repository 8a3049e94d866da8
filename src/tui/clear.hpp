#pragma once

// The clearing widget: resets an area to blank, unstyled cells, so an overlay drawn over it
// shows nothing of the frame beneath.

#include "tui/buffer.hpp"
#include "tui/rect.hpp"

namespace ovix::tui {

struct Clear {
  void render(Rect area, Buffer& buf) const { buf.clear(area); }
};

}  // namespace ovix::tui
