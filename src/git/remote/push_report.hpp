#pragma once

// What a push did to each ref, read from Git's porcelain output.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovix::git::remote {

// From the first character of a record line: "=", space, "*", "+", "-", "!". Values 1 to 4 are
// applied updates.
enum class PushUpdateFlag : std::uint8_t {
  UpToDate = 0,
  FastForward = 1,
  NewRef = 2,
  ForcedUpdate = 3,
  Deleted = 4,
  Rejected = 5,
};

struct PushUpdate {
  std::string source_ref;       // empty for a deletion
  std::string destination_ref;
  std::string summary;          // redacted
  PushUpdateFlag flag = PushUpdateFlag::UpToDate;

  friend bool operator==(const PushUpdate&, const PushUpdate&) = default;
};

struct PushReport {
  std::vector<PushUpdate> updates;            // every record, in output order; never empty
  std::optional<std::string> destination_url;  // the last "To " line, redacted

  friend bool operator==(const PushReport&, const PushReport&) = default;
};

}  // namespace ovix::git::remote
