#pragma once

// The Preview presentation's side of which hunks the user may select (the rule itself is in
// hunk_rows.hpp).

#include <cstdint>
#include <optional>
#include <vector>

#include "app/hunk_rows.hpp"
#include "app/preview_presentation.hpp"

namespace ovix::app {

// hunk_is_actionable for the Preview's presentation; false without a prepared diff.
bool hunk_is_actionable(const std::optional<PreviewPresentation>& presentation, std::uint64_t hunk);

}  // namespace ovix::app
