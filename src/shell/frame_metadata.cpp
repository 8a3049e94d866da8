/*
 * Sends what accompanies a drawn frame: the grid shapes, then the working directory, then the
 * progress, with the first error ending the sequence. The shell remembers what was sent last, so
 * an unchanged directory or progress writes nothing. A new directory or progress is recorded only
 * after its write succeeded, so a failed one still counts as changed at the next attempt. The
 * directory step alone can hand back a text for the status line.
 */
#include "shell/frame_metadata.hpp"

#include <fmt/format.h>

#include <utility>
#include <variant>

#include "platform/log.hpp"
#include "terminal/progress.hpp"
#include "terminal/ulmar/grid_shapes.hpp"
#include "terminal/working_directory.hpp"

namespace ovix::shell {

namespace {

// The repository root of a ready context (none without a working tree), a bare repository's
// path, else none.
std::optional<std::filesystem::path> frame_working_directory(const app::AppSnapshot& snapshot);

namespace log = platform::log;
using Result = std::expected<void, platform::IoError>;

// Writes in the given order; a failure leaves the sequences after it unwritten.
Result write_all(ShellTerminal& shell, const std::vector<std::string>& sequences) {
  for (const auto& sequence : sequences) {
    if (auto written = shell.modes.write_decoration(sequence); !written) return written;
  }
  return {};
}

Result send_shapes(ShellTerminal& shell, const app::AppSnapshot& snapshot, const ui::HitMap& hits,
                   terminal::TerminalSize size) {
  const auto shapes = terminal::ulmar::build_grid_shapes(snapshot, hits.entries, shell.theme);
  // The whole set is encoded before anything is written, so an encoding error sends none of this
  // frame's shapes.
  auto sequences = terminal::ulmar::encode_grid_shapes(shell.shape_state, shell.capabilities, size, shapes);
  if (!sequences) return std::unexpected(platform::IoError::other(sequences.error().display()));
  return write_all(shell, *sequences);
}

// The status text when part of the working directory had to be left out, else none.
std::expected<std::optional<std::string>, platform::IoError> send_working_directory(ShellTerminal& shell,
                                                                                    const app::AppSnapshot& snapshot) {
  auto directory = frame_working_directory(snapshot);
  // Nothing is written when there is no directory, but the last one is forgotten. Going from /a to
  // none and back to /a therefore sends /a twice.
  if (!directory) {
    shell.last_working_directory.reset();
    return std::nullopt;
  }
  if (directory == shell.last_working_directory) return std::nullopt;
  const auto encoded = terminal::encode_working_directory(shell.capabilities, *directory);
  if (auto written = write_all(shell, encoded.sequences); !written) return std::unexpected(written.error());
  std::optional<std::string> status;
  // An omission is not a failure: each is logged, and all are joined into one text, so errors "x"
  // and "y" end up as "x; y" after the heading.
  if (!encoded.omitted.empty()) {
    std::string joined;
    for (const auto& error : encoded.omitted) {
      const std::string text = error.display();
      log::write(log::Level::Warn, "ovix::shell", "optional terminal metadata omitted", {{"error", text}});
      if (!joined.empty()) joined += "; ";
      joined += text;
    }
    status = "TERMINAL METADATA OMITTED \u00b7 " + joined;
  }
  // Recorded even when parts were omitted, so that the warning and the status text come once per
  // change of directory and not with every frame.
  shell.last_working_directory = std::move(directory);
  return status;
}

Result send_progress(ShellTerminal& shell, const app::AppSnapshot& snapshot) {
  const FrameProgress progress = frame_progress(snapshot);
  // The percentage counts in state 1 only: going from {1, 40} to {1, 41} is sent, while {3, 0}
  // after {3, 0} is not.
  if (progress.state == shell.progress_state && (progress.state != 1 || progress.percent == shell.progress_percent))
    return {};
  if (shell.capabilities.progress) {
    // The cast relies on the numbers of FrameProgress::state agreeing with those of
    // terminal::ProgressState.
    const auto sequence =
        terminal::progress_sequence(static_cast<terminal::ProgressState>(progress.state), progress.percent);
    if (auto written = shell.modes.write_decoration(sequence); !written) return written;
  }
  shell.progress_state = progress.state;
  shell.progress_percent = progress.percent;
  return {};
}

// A context that is neither ready nor bare has no directory, which makes send_working_directory
// forget the last one.
std::optional<std::filesystem::path> frame_working_directory(const app::AppSnapshot& snapshot) {
  if (const auto* context = snapshot.context.ready()) return context->worktree_root();
  if (const auto* bare = std::get_if<app::RepositoryContextState::Bare>(&snapshot.context.value))
    return bare->repository;
  return std::nullopt;
}

}  // namespace

// A synchronisation that is queued, running or failed hides the mutation slot: a failed one beside
// a running mutation gives {2, 0}, not {3, 0}. In other states the mutation slot decides.
FrameProgress frame_progress(const app::AppSnapshot& snapshot) {
  using Sync = app::SyncSlot;
  using Mutation = app::MutationSlot;
  const auto& sync = snapshot.sync_slot.value;
  if (std::holds_alternative<Sync::Queued>(sync)) return {3, 0};
  if (const auto* running = std::get_if<Sync::Running>(&sync)) {
    const auto* reported = std::get_if<git::remote::SyncProgress::Reported>(&running->progress.value);
    // A reported 40 percent gives {1, 40}; a running synchronisation with no report, or a report
    // without a percentage, is indeterminate.
    if (reported && reported->progress.percent) return {1, *reported->progress.percent};
    return {3, 0};
  }
  if (std::holds_alternative<Sync::Failed>(sync)) return {2, 0};
  const auto& mutation = snapshot.mutation_slot.value;
  if (std::holds_alternative<Mutation::Queued>(mutation) || std::holds_alternative<Mutation::Running>(mutation))
    return {3, 0};
  if (std::holds_alternative<Mutation::Failed>(mutation)) return {2, 0};
  return {0, 0};
}

std::expected<std::vector<std::string>, platform::IoError> send_frame_metadata(ShellTerminal& shell,
                                                                               const app::AppSnapshot& snapshot,
                                                                               const ui::HitMap& hits,
                                                                               terminal::TerminalSize size) {
  std::vector<std::string> status_texts;
  if (auto shapes = send_shapes(shell, snapshot, hits, size); !shapes) return std::unexpected(shapes.error());
  auto directory = send_working_directory(shell, snapshot);
  if (!directory) return std::unexpected(directory.error());
  // The outer layer says whether the writes succeeded, the inner one whether there is a text to
  // show.
  if (*directory) status_texts.push_back(std::move(**directory));
  if (auto progress = send_progress(shell, snapshot); !progress) return std::unexpected(progress.error());
  return status_texts;
}

}  // namespace ovix::shell
