/*
 * Pins the one-line text shown for each synchronization state: two fixed phrases, and for progress
 * reported by Git a phase with optional percent and counts.
 */
#include "git/remote/sync_progress.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ovix::git::remote {
namespace {

using P = SyncProgress;

// Takes the values in the order they are displayed, whereas GitProgress holds the counts first and
// the percent last.
SyncProgress reported(std::string phase, std::optional<std::uint8_t> percent, std::optional<std::uint64_t> current,
                      std::optional<std::uint64_t> total) {
  return P{P::Reported{GitProgress{current, total, std::move(phase), percent}}};
}

// Percent decides the form: with it, counts are added in parentheses when present; without it they
// are dropped. Zero percent is a value, not an absent one, and the largest 64-bit counts must
// print without wrapping.
TEST(SyncProgressText, EveryForm) {
  struct Case {
    SyncProgress progress;
    std::string text;
  } cases[] = {
      {P{P::Starting{}}, "starting Git"},
      {P{P::Finalizing{}}, "finalizing synchronization"},
      {reported("Counting objects", 100, 3, 3), "Counting objects 100% (3/3)"},
      {reported("Receiving objects", 45, 450, 1000), "Receiving objects 45% (450/1000)"},
      {reported("Compressing objects", 50, std::nullopt, std::nullopt), "Compressing objects 50%"},
      {reported("Resolving deltas", 0, 0, 7), "Resolving deltas 0% (0/7)"},
      // Counts alone say nothing about how far along the phase is: the phase is shown alone.
      {reported("Receiving objects", std::nullopt, 5, 10), "Receiving objects"},
      {reported("Receiving objects", 7, UINT64_MAX, UINT64_MAX),
       "Receiving objects 7% (18446744073709551615/18446744073709551615)"},
  };
  for (const auto& c : cases) EXPECT_EQ(sync_progress_text(c.progress), c.text) << c.text;
}

}  // namespace
}  // namespace ovix::git::remote
