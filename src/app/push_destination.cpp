#include "app/push_destination.hpp"

#include <algorithm>
#include <optional>

#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

void PushDestinationPicker::refilter() {
  std::optional<PushDestination> previous;
  if (selected < visible.size()) previous = visible[selected];
  const std::string needle = git::unicode_lowercase(platform::lossy_utf8(filter));
  auto holds = [&needle](std::string_view text) {
    return git::unicode_lowercase(platform::lossy_utf8(text)).find(needle) != std::string::npos;
  };
  visible.clear();
  for (const auto& pair : all) {
    std::string_view branch = pair.destination_ref;
    if (branch.starts_with("refs/heads/")) branch.remove_prefix(11);
    if (needle.empty() || holds(pair.remote) || holds(branch)) visible.push_back(pair);
  }
  const auto found = previous ? std::ranges::find(visible, *previous) : visible.end();
  selected = found == visible.end() ? 0 : static_cast<std::size_t>(found - visible.begin());
}

}  // namespace ovix::app
