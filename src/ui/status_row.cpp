/*
 * Reduces an application snapshot to one line of text with a severity and paints it with an icon,
 * plus a clickable badge while trust is pending. choose_message goes through the possible sources
 * in order of priority and returns at the first that has something to say. status_message hands
 * out its text and severity, while render_status_row also uses the separate parts to fit the text
 * to the row. Nothing is kept between calls: every result is derived from the snapshot passed in.
 */
#include "ui/status_row.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "app/display_id.hpp"
#include "app/palette_command.hpp"
#include "app/trust_offer.hpp"
#include "config/config_state.hpp"
#include "config/message_parts.hpp"
#include "git/mutation/confirmation_subject.hpp"
#include "git/ref_name.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"
#include "theme/role_style.hpp"
#include "tui/layout.hpp"
#include "tui/one_line.hpp"
#include "tui/paragraph.hpp"
#include "tui/text.hpp"
#include "ui/frame.hpp"

namespace ovix::ui {

namespace {

using S = StatusSeverity;
using git::mutation::MutationFailureClass;
using theme::StyleRole;

struct SeverityLook {
  std::string_view icon;
  StyleRole role;
};
// Indexed by StatusSeverity, so the order must follow the enumerators: Warning is 2 and picks the
// third entry. Neutral takes the bar's own role, so its icon does not stand out.
constexpr std::array<SeverityLook, 5> kLooks{{
    {"\uF111", StyleRole::StatusBar},
    {"\uF05A", StyleRole::Info},
    {"\uF071", StyleRole::Warning},
    {"\uF057", StyleRole::Error},
    {"\uF058", StyleRole::Success},
}};
// Holds only while Success is the last enumerator. It catches a missing entry, not two entries in
// the wrong order.
static_assert(kLooks.size() == static_cast<std::size_t>(S::Success) + 1);

// Indexed by MutationFailureClass in mutation_failure_name; the order has to match the
// enumerators, since the size check below cannot see a swap.
constexpr std::array<std::string_view, 10> kMutationFailures{
    "InvalidScope", "StaleIdentity", "CheckRejected", "UnsupportedCapability", "SafeDetached",
    "Command",      "Cancelled",     "TimedOut",      "OutputLimit",           "Io",
};
static_assert(kMutationFailures.size() == static_cast<std::size_t>(MutationFailureClass::Io) + 1);

// Indexed by SyncKind in sync_operation_text, under the same ordering rule.
constexpr std::array<std::string_view, 5> kSyncOperations{
    "fetch",
    "pull configured upstream",
    "push selected destination",
    "push selected destination and set upstream",
    "force push with explicit lease",
};
static_assert(kSyncOperations.size() == static_cast<std::size_t>(git::remote::SyncKind::ForceWithLease) + 1);


// An empty result means the slot has nothing to report, which lets choose_message go on to the
// next source.
std::optional<StatusMessage> sync_line(const app::SyncSlot& slot) {
  using Slot = app::SyncSlot;
  if (const auto* queued = std::get_if<Slot::Queued>(&slot.value)) {
    return StatusMessage{fmt::format("QUEUED \u00b7 {} \u00b7 {}", sync_operation_text(queued->summary.kind),
                                     git::shown_ref_name(queued->summary.remote)),
                         S::Info};
  }
  if (const auto* running = std::get_if<Slot::Running>(&slot.value)) {
    // The last part depends on cancellation_unavailable: once it is set, the Esc hint must go,
    // because the run can then only finish or report an uncertain outcome.
    return StatusMessage{
        fmt::format(
            "RUNNING \u00b7 {} \u00b7 {} \u00b7 {} \u00b7 {}", sync_operation_text(running->summary.kind),
            git::shown_ref_name(running->summary.remote), git::remote::sync_progress_text(running->progress),
            running->cancellation_unavailable ? "must finish or report an uncertain outcome" : "Esc cancels fetch"),
        S::Info};
  }
  if (const auto* done = std::get_if<Slot::Succeeded>(&slot.value)) {
    return StatusMessage{fmt::format("SUCCESS \u00b7 {} \u00b7 {}", sync_operation_text(done->success.request.kind),
                                     git::shown_ref_name(done->success.request.remote)),
                         S::Success};
  }
  if (const auto* failed = std::get_if<Slot::Failed>(&slot.value)) {
    return StatusMessage{fmt::format("FAILED \u00b7 {} \u00b7 {}", sync_operation_text(failed->outcome.request.kind),
                                     failed->outcome.failure_kind.debug_text()),
                         S::Error};
  }
  return std::nullopt;
}

// Works like sync_line, but gives the number of paths instead of their names, so the line does not
// grow with the size of the mutation.
std::optional<StatusMessage> mutation_line(const app::MutationSlot& slot) {
  using Slot = app::MutationSlot;
  using git::mutation::describe_mutation;
  if (const auto* queued = std::get_if<Slot::Queued>(&slot.value)) {
    const auto& s = queued->summary;
    return StatusMessage{
        fmt::format("QUEUED \u00b7 {} \u00b7 {} path(s)", describe_mutation(s.kind, s.sub_kind), s.paths.size()),
        S::Info};
  }
  if (const auto* running = std::get_if<Slot::Running>(&slot.value)) {
    const auto& s = running->summary;
    return StatusMessage{
        fmt::format("RUNNING \u00b7 {} \u00b7 {} path(s) \u00b7 {} \u00b7 {}", describe_mutation(s.kind, s.sub_kind),
                    s.paths.size(), git::mutation::mutation_stage_text(running->stage),
                    "not cancellable after queueing"),
        S::Info};
  }
  if (const auto* done = std::get_if<Slot::Succeeded>(&slot.value)) {
    const auto& s = done->success;
    return StatusMessage{
        fmt::format("SUCCESS \u00b7 {} \u00b7 {} path(s)", describe_mutation(s.kind, s.sub_kind), s.paths.size()),
        S::Success};
  }
  if (const auto* failed = std::get_if<Slot::Failed>(&slot.value)) {
    const auto& o = failed->outcome;
    return StatusMessage{fmt::format("FAILED \u00b7 {} \u00b7 {}", describe_mutation(o.kind, o.sub_kind),
                                     mutation_failure_name(o.failure_class)),
                         S::Error};
  }
  return std::nullopt;
}

// The state of the repository file is tested before the diagnostics, so an untrusted file gives
// Warning even when the first diagnostic is an Error. After that only the first diagnostic counts.
// With no diagnostics the result is still Warning, so callers must check separately that there is
// a banner to show.
S banner_severity(const config::ConfigState& config) {
  if (std::holds_alternative<config::RepositoryConfigUntrusted>(config.repository_config)) return S::Warning;
  if (std::holds_alternative<config::RepositoryConfigRejected>(config.repository_config)) return S::Error;
  if (config.diagnostics.empty()) return S::Warning;
  switch (config.diagnostics.front().severity) {
    case config::DiagnosticSeverity::Info: return S::Info;
    case config::DiagnosticSeverity::Warning: return S::Warning;
    case config::DiagnosticSeverity::Error: return S::Error;
  }
  // Reached only by a severity that none of the cases name.
  return S::Warning;
}

std::string location(const std::filesystem::path& path) { return platform::shown_bytes(path.native()); }

// The last resort of choose_message, so it has an answer for every context state.
StatusMessage default_message(const app::AppSnapshot& snapshot) {
  using State = app::RepositoryContextState;
  const std::string title = compact_title(snapshot);
  const auto line = [&](const std::filesystem::path& where, std::string_view word, S severity) {
    return StatusMessage{fmt::format("{} \u00b7 {} \u00b7 {}", location(where), title, word), severity};
  };
  const auto& value = snapshot.context.value;
  if (const auto* ready = std::get_if<State::Ready>(&value)) {
    const auto& context = *ready->context;
    // A context without a worktree root shows its repository path instead.
    return line(context.worktree_root().value_or(context.repository_path), app::head_label(context.head()), S::Neutral);
  }
  if (const auto* bare = std::get_if<State::Bare>(&value)) {
    return line(bare->repository, "bare:" + app::head_label(bare->head), S::Neutral);
  }
  if (std::holds_alternative<State::NotRepository>(value)) {
    return line(snapshot.worktree_path, "outside repository", S::Warning);
  }
  if (std::holds_alternative<State::Unavailable>(value)) {
    return line(snapshot.worktree_path, "repository error", S::Error);
  }
  // Any state not matched above reads as still loading.
  return line(snapshot.worktree_path, "loading", S::Info);
}

// The chosen message with its text in parts: the configuration banner keeps its paths apart so
// that a narrow row can shorten them, any other message is one part.
struct ChosenMessage {
  // Both members carry the same content: message.text is the whole text, parts the pieces that
  // fit_line works on.
  StatusMessage message;
  std::vector<tui::TextPart> parts;
};

ChosenMessage plain(StatusMessage message) {
  // Built before the return moves the message away, since it reads message.text.
  std::vector<tui::TextPart> parts{{message.text}};
  return {std::move(message), std::move(parts)};
}

// The order of the returns is the priority. A synchronisation result therefore hides a mutation
// result, and both hide an operation in progress. A quit refusal counts only while a slot is busy;
// once both are idle it is passed over even if still set.
ChosenMessage choose_message(const app::AppSnapshot& snapshot) {
  // The answer to a Quit that was refused is what the user is looking for now.
  if (snapshot.view.quit_refusal && (snapshot.mutation_slot.is_busy() || snapshot.sync_slot.is_busy())) {
    return plain({*snapshot.view.quit_refusal, S::Warning});
  }
  // A result clears the status text when it arrives, so a status text present now was set after
  // the result or the run below it: it answers the key just pressed.
  if (snapshot.view.status) return plain({*snapshot.view.status, S::Info});
  if (auto sync = sync_line(snapshot.sync_slot)) return plain(std::move(*sync));
  if (auto mutation = mutation_line(snapshot.mutation_slot)) return plain(std::move(*mutation));
  if (const auto* context = snapshot.context.ready(); context && context->operation()) {
    return plain({fmt::format("{} IN PROGRESS \u00b7 Repository shows valid actions",
                              git::repository::operation_kind_name(context->operation()->kind)),
                  S::Warning});
  }
  auto banner = config::status_parts(snapshot.config);
  S banner_level = banner_severity(snapshot.config);
  // Git programs held back outrank what the configuration says: trusting is the way out of both.
  if (auto held = app::held_back_banner(snapshot.config, snapshot.context)) {
    // Text and level are replaced together, so a rejected configuration that would show as Error
    // appears as Warning when programs are held back.
    banner = std::move(*held);
    banner_level = S::Warning;
  }
  const bool loud = banner_level == S::Warning || banner_level == S::Error;
  // Joins the text before moving the parts out. The move empties the captured banner for later
  // use, so this may run only once, which holds because each call is a return.
  const auto banner_message = [&] {
    std::string text = tui::join_parts(banner);
    return ChosenMessage{{std::move(text), banner_level}, std::move(banner)};
  };
  // A warning or error banner beats the hover hint, while a quieter one waits until there is no
  // hint. The emptiness test is needed because the level is Warning even without diagnostics.
  if (!banner.empty() && loud) return banner_message();
  if (snapshot.view.hover_hint) return plain({*snapshot.view.hover_hint, S::Info});
  if (!banner.empty()) return banner_message();
  return plain(default_message(snapshot));
}

}  // namespace

// Makes the same choice as the drawn row, so the two agree for a given snapshot.
StatusMessage status_message(const app::AppSnapshot& snapshot) { return choose_message(snapshot).message; }

void render_status_row(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Rect area,
                       HitEntries& hits) {
  const bool badge = app::trust_pending(snapshot.config, snapshot.context);
  // The badge asks for nine columns while trust is pending and for none otherwise; the text asks
  // for at least one.
  const auto [text_area, badge_area] =
      tui::split(area, tui::Direction::Horizontal, {tui::Constraint::min(1), tui::Constraint::length(badge ? 9 : 0)});
  const tui::Style bar = theme::role_style(theme, StyleRole::StatusBar);
  // Styles the whole row first, so that cells the text does not reach still look like the bar.
  buf.set_style(area, bar);

  const ChosenMessage chosen = choose_message(snapshot);
  const SeverityLook look = kLooks[static_cast<std::size_t>(chosen.message.severity)];
  const std::string icon = fmt::format(" {} ", look.icon);
  // The subtraction is capped at the row's width because the type is unsigned: with 2 columns and
  // an icon 3 wide, room is 0 instead of wrapping to a huge number. With 20 columns it is 17.
  const std::size_t room = text_area.width - std::min<std::size_t>(text_area.width, tui::display_width(icon));
  tui::Paragraph p;
  p.lines.push_back(tui::Line{
      {{icon, bar.patch(theme::role_style(theme, look.role))}, {tui::fit_line(chosen.parts, room), bar}}, {}});
  p.render(text_area, buf);

  if (!badge) return;
  tui::Paragraph trust;
  // Seven columns, which centring in nine leaves with a blank on each side.
  trust.lines.push_back(tui::Line::raw("t Trust"));
  trust.alignment = tui::Alignment::Center;
  trust.style = theme::role_style(theme, StyleRole::KeyBadge);
  trust.render(badge_area, buf);
  // A badge squeezed to no width gets no hit entry, as there is nothing to click.
  if (badge_area.width != 0) {
    hits.push_back({HitTarget{HitTarget::Button{ButtonId::TrustBadge}}, badge_area, std::nullopt, true, false, 3});
  }
}

// The index is not checked, so kind must be one of the enumerators; ForceWithLease selects the
// last text.
std::string_view sync_operation_text(git::remote::SyncKind kind) {
  return kSyncOperations[static_cast<std::size_t>(kind)];
}

// The same unchecked lookup: Io selects the last name.
std::string_view mutation_failure_name(git::mutation::MutationFailureClass failure) {
  return kMutationFailures[static_cast<std::size_t>(failure)];
}

}  // namespace ovix::ui
