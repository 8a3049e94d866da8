#pragma once

// Git's standard error during a fetch, cut into lines and reported as progress values. Git
// rewrites a progress line in place with carriage returns many times a second; only a value that
// differs from the last one reported is passed on, so an unchanged line costs no message and no
// redraw.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "git/remote/sync_progress.hpp"

namespace ovix::git::remote {

// Bytes of one line kept; the rest of a longer line is dropped until its end.
inline constexpr std::size_t kProgressLineLimit = 4096;

// One per fetch run, created empty and not reused, so the first line of a fetch always reports.
struct ProgressLineSplitter {
  std::optional<GitProgress> last_reported;
  std::string line;  // the current, unterminated line; at most kProgressLineLimit bytes

  // Handles a last line Git left without a terminator. Call once, after the run returned.
  void finish(const ProgressReporter& reporter);
};

// The progress sink: each line feed or carriage return ends the line (an empty line is ignored,
// so CR LF ends one), which is parsed and reported when it gives a new value. Lines may be split
// anywhere across chunks.
void progress_line_splitter(ProgressLineSplitter& splitter, std::string_view chunk, const ProgressReporter& reporter);

}  // namespace ovix::git::remote
