#include "app/actionable_hunk.hpp"

namespace ovix::app {

bool hunk_is_actionable(const std::optional<PreviewPresentation>& presentation, std::uint64_t hunk) {
  return presentation && presentation->diff && hunk_is_actionable(presentation->diff->diff, hunk);
}

std::vector<std::uint64_t> actionable_hunk_order(const PreviewPresentation& presentation) {
  if (!presentation.diff || !presentation.presentation || !presentation.presentation->rows) return {};
  return actionable_hunk_ids(*presentation.presentation->rows, presentation.diff->diff, {});
}

}  // namespace ovix::app
