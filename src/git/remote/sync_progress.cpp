#include "git/remote/sync_progress.hpp"

#include <fmt/format.h>

namespace ovix::git::remote {

std::string sync_progress_text(const SyncProgress& progress) {
  if (std::holds_alternative<SyncProgress::Starting>(progress.value)) return "starting Git";
  if (std::holds_alternative<SyncProgress::Finalizing>(progress.value)) return "finalizing synchronization";
  const auto& reported = std::get<SyncProgress::Reported>(progress.value).progress;
  // Counts without a percent are not shown: a count alone does not say how far along it is.
  if (!reported.percent) return reported.phase;
  if (reported.current && reported.total) {
    return fmt::format("{} {}% ({}/{})", reported.phase, *reported.percent, *reported.current, *reported.total);
  }
  return fmt::format("{} {}%", reported.phase, *reported.percent);
}

}  // namespace ovix::git::remote
