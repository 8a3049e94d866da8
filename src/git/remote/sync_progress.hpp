#pragma once

// How far a running synchronisation has come: parsed progress lines of Git and the two states
// around them, and the text the status row shows for the latest one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace ovix::git::remote {

// One progress line of Git. At least one of `percent` and the counts is present.
struct GitProgress {
  std::optional<std::uint64_t> current;  // the number before "/" in the parentheses
  std::optional<std::uint64_t> total;    // present exactly when current is
  std::string phase;                     // the text before the first ":", never empty
  std::optional<std::uint8_t> percent;   // 0 to 100

  friend bool operator==(const GitProgress&, const GitProgress&) = default;
};

struct SyncProgress {
  // The job started; Git may not run yet.
  struct Starting {
    friend bool operator==(const Starting&, const Starting&) = default;
  };
  // The latest progress line.
  struct Reported {
    GitProgress progress;
    friend bool operator==(const Reported&, const Reported&) = default;
  };
  // Git finished successfully and the outcome is being built.
  struct Finalizing {
    friend bool operator==(const Finalizing&, const Finalizing&) = default;
  };

  std::variant<Starting, Reported, Finalizing> value;

  friend bool operator==(const SyncProgress&, const SyncProgress&) = default;
};

// Where a running synchronisation's progress goes: the job supplies it (a send to the application,
// tagged with the request's repository path and operation id); it never fails, and a receiver
// that is gone drops the value.
using ProgressReporter = std::function<void(const SyncProgress&)>;

// "starting Git", "finalizing synchronization", or the phase with its percent and counts:
// "Receiving objects 45% (450/1000)", "Compressing objects 50%", or the phase alone when there
// is no percent.
std::string sync_progress_text(const SyncProgress& progress);

}  // namespace ovix::git::remote
