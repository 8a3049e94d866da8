/*
 * Tests the optional presentation, then its diff, before dereferencing either for the shared rule.
 */
#include "app/actionable_hunk.hpp"

namespace ovix::app {

bool hunk_is_actionable(const std::optional<PreviewPresentation>& presentation, std::uint64_t hunk) {
  return presentation && presentation->diff && hunk_is_actionable(presentation->diff->diff, hunk);
}

}  // namespace ovix::app
