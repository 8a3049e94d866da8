#include "shell/present_frame.hpp"

#include <optional>

#include "shell/frame_metadata.hpp"
#include "ui/frame.hpp"

namespace ovix::shell {

std::expected<PresentedFrame, platform::IoError> present_frame(ShellTerminal& shell, const app::AppSnapshot& snapshot) {
  PresentedFrame presented;
  std::optional<ui::HitMap> hits;
  auto drawn = shell.terminal.draw([&](tui::Frame& frame) { hits = ui::render_frame(frame, snapshot, shell.theme); });
  if (!drawn) return std::unexpected(drawn.error());
  if (!hits) return std::unexpected(platform::IoError::other("renderer did not produce a hit map"));
  presented.hits = std::move(*hits);
  // The size is asked for after every frame: the terminal metadata that follows a frame is
  // encoded for it.
  auto size = shell.terminal.size();
  if (!size) return std::unexpected(size.error());
  auto status_texts = send_frame_metadata(shell, snapshot, presented.hits, {size->width, size->height});
  if (!status_texts) return std::unexpected(status_texts.error());
  presented.status_texts = std::move(*status_texts);
  return presented;
}

}  // namespace ovix::shell
