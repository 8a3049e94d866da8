#pragma once

// The current branch's configured upstream, exactly as its branch.<name>.remote and
// branch.<name>.merge say, and where Git resolves it when it can. Nothing here is guessed.

#include <cstdint>
#include <optional>
#include <string>

namespace ovix::git::remote {

struct ConfiguredUpstream {
  std::string remote;                       // a remote name, or "." for a local upstream
  std::string merge_ref;                    // the full ref on the remote, beginning "refs/"
  std::optional<std::string> tracking_ref;  // what @{upstream} resolves to; none when unborn or unresolved
  std::optional<std::string> tracking_oid;  // the object id of tracking_ref, when it names one
  std::optional<std::uint32_t> ahead;       // present exactly when tracking_oid is
  std::optional<std::uint32_t> behind;      // present exactly when ahead is

  friend bool operator==(const ConfiguredUpstream&, const ConfiguredUpstream&) = default;
};

}  // namespace ovix::git::remote
