#pragma once

// The status row: one message with its severity icon (synchronisation, mutation, status
// message, operation in progress, configuration banner, hover hint, or where the user is), and
// the trust badge while a repository file waits to be trusted.

#include <cstdint>
#include <string>

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

enum class StatusSeverity : std::uint8_t { Neutral = 0, Info = 1, Warning = 2, Error = 3, Success = 4 };

struct StatusMessage {
  std::string text;
  StatusSeverity severity = StatusSeverity::Neutral;
  friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// The message the row shows: the first of its sources that has something to say.
StatusMessage status_message(const app::AppSnapshot& snapshot);

void render_status_row(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Rect area,
                       HitEntries& hits);

// "fetch", "pull configured upstream", ...: what a synchronisation kind does, as the status row
// and the failure dialog name it.
std::string_view sync_operation_text(git::remote::SyncKind kind);

// "InvalidScope", "StaleIdentity", ...: a mutation failure class as shown to the user.
std::string_view mutation_failure_name(git::mutation::MutationFailureClass failure);

}  // namespace ovix::ui
