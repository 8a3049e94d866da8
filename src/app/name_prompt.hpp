#pragma once

// The one-line prompt that asks for a new branch's name or a stash message.

#include <cstdint>
#include <optional>
#include <string>

namespace ovix::app {

enum class NamePromptKind : std::uint8_t { BranchName = 0, StashMessage = 1 };

struct NamePrompt {
  std::string text;                  // as typed
  std::optional<std::string> error;  // the last refused submission; every edit clears it
  NamePromptKind kind = NamePromptKind::BranchName;

  friend bool operator==(const NamePrompt&, const NamePrompt&) = default;
};

}  // namespace ovix::app
