/*
 * Draws the modal dialogs: the confirmation, which also serves the trust question, and the reports
 * of a failed mutation and a failed synchronization. Each one reads its state from the snapshot
 * and returns at once when that state is absent, so the caller may call them all on every frame.
 * When present, a dialog draws its frame, puts a modal entry over the whole area, gathers its
 * lines into one vector and draws them scrolled. Buttons get entries above the modal one. Nothing
 * here changes state; keys and clicks are only announced.
 */
#include "ui/dialogs.hpp"

#include <fmt/format.h>

#include "app/display_id.hpp"
#include "git/mutation/confirmation_subject.hpp"
#include "git/ref_name.hpp"
#include "git/repository/discovery.hpp"
#include "platform/quoted_text.hpp"
#include "theme/role_style.hpp"
#include "tui/layout.hpp"
#include "tui/one_line.hpp"
#include "tui/paragraph.hpp"
#include "ui/dialog_frame.hpp"
#include "ui/dialog_text.hpp"
#include "ui/hint.hpp"
#include "ui/status_row.hpp"

namespace ovix::ui {

namespace {

using git::mutation::MutationKind;
using theme::StyleRole;
using Lines = std::vector<tui::Line>;

// Layer 9 lies above the pane rows and their toggles, at 3 and 4, and below the dialog buttons at
// 10. The callers pass the whole area, not the dialog's rectangle, so clicks beside the dialog are
// held back too.
void push_modal(HitEntries& hits, tui::Rect area) { push_modal_entry(hits, area, 9); }

// The ids must come in the same left-to-right order as the labels given to render_button_pair, or
// a click would trigger the other button.
void push_buttons(HitEntries& hits, std::pair<tui::Rect, tui::Rect> rects, ButtonId left, ButtonId right) {
  push_button_entry(hits, rects.first, left, 10);
  push_button_entry(hits, rects.second, right, 10);
}

// The scroll applies to the whole text, so the key hints at its end scroll with it, while a button
// row is drawn apart and stays in place.
void draw_text(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, Lines lines, std::uint16_t scroll) {
  tui::Paragraph p;
  p.lines = std::move(lines);
  p.style = theme::role_style(theme, StyleRole::Text);
  p.wrap = tui::Wrap{false};
  p.scroll_y = scroll;
  p.render(area, buf);
}

// A missing code is shown as None and kept distinct from zero: 128 gives "Exit code: Some(128)",
// no value gives "Exit code: None".
std::string exit_code_text(const std::optional<std::int32_t>& code) {
  return code ? fmt::format("Exit code: Some({})", *code) : std::string("Exit code: None");
}

// Padded to 16 hex digits so that ids line up: 255 is shown as 00000000000000ff.
std::string hunk_text(std::uint64_t id) { return fmt::format("  hunk {:016x}", id); }

// Empty diagnostics add no heading either. Otherwise the heading says whether the text was cut,
// and each line of it is escaped.
void stderr_lines(Lines& lines, const std::string& diagnostics, bool truncated) {
  if (diagnostics.empty()) return;
  lines.push_back(tui::Line::raw(truncated ? "stderr (truncated):" : "stderr:"));
  dialog_text_lines(lines, diagnostics);
}

// A subject that is not a mutation is taken to be the force-with-lease push. Mutation kinds
// without a title of their own share the general one, so a new kind still gets a title.
std::string confirmation_title(const git::mutation::ConfirmationSubject& subject) {
  const auto* mutation = std::get_if<git::mutation::ConfirmationSubject::Mutation>(&subject.value);
  if (mutation == nullptr) return " Confirm remote history rewrite ";
  switch (mutation->kind) {
    case MutationKind::Amend: return " Confirm HEAD rewrite ";
    case MutationKind::AbortOperation: return " Confirm operation abort ";
    case MutationKind::SkipOperation: return " Confirm operation skip ";
    default: return " Confirm destructive operation ";
  }
}

// The trust question: the path, every program trusting lets Git run, every setting the repository
// file would apply, and where the path is written.
Lines trust_question_lines(const app::TrustQuestion& question, const theme::Theme& theme) {
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  Lines lines;
  lines.push_back(tui::Line::raw("Trust exact canonical repository:", role(StyleRole::Warning)));
  // The path goes through the escaping of dialog_path_lines, so a control character in it is shown
  // as an escape and cannot disturb the dialog.
  dialog_path_lines(lines, {question.repository});
  if (!question.programs.empty()) {
    lines.push_back(tui::Line::raw(""));
    lines.push_back(tui::Line::raw("Git runs the programs its configuration names, held back until now:",
                                   role(StyleRole::Warning)));
    for (const auto& program : question.programs) lines.push_back(tui::Line::raw("  " + program));
  }
  if (question.file) {
    const std::string file = platform::escaped_text(question.file->native());
    lines.push_back(tui::Line::raw(""));
    // The refusal is tested before the settings: a refused file shows its reason, and any settings
    // listed with it are left out, because trusting would apply none of them.
    if (question.file_refused) {
      lines.push_back(tui::Line::raw(fmt::format("{} would be refused; trusting applies none of it:", file)));
      dialog_text_lines(lines, *question.file_refused);
    } else if (question.settings.empty()) {
      lines.push_back(tui::Line::raw(fmt::format("{} sets nothing.", file)));
    } else {
      lines.push_back(tui::Line::raw(fmt::format("Trusting applies the settings of {}:", file)));
      for (const auto& setting : question.settings) lines.push_back(tui::Line::raw("  " + setting));
    }
  }
  // Without a user file the question does not mention any writing of the path.
  if (question.user_file) {
    lines.push_back(tui::Line::raw(""));
    lines.push_back(tui::Line::raw(fmt::format("The path is added to trust.repositories in {}.",
                                               platform::escaped_text(question.user_file->native()))));
  }
  // Separates the question from the key hints, which the caller adds.
  lines.push_back(tui::Line::raw(""));
  return lines;
}

}  // namespace

// Serves two kinds of question with one frame: a trust question returns early with its own text
// and buttons, and any other is described from its subject. Both use the same button ids, so
// confirm and cancel arrive alike, whichever question is open.
void render_confirmation(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, HitEntries& hits) {
  const auto& dialog = snapshot.view.confirmation;
  if (!dialog) return;
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  // The subject is looked at only when there is no trust question.
  const std::string title = dialog->trust ? std::string(" Confirm repository trust ")
                                           : confirmation_title(dialog->subject);
  const tui::Rect inner = render_dialog_frame(buf, theme, dialog_rect(area, 72, 18), title, StyleRole::Error);
  push_modal(hits, area);
  // The last inner row is set apart for the buttons and the text gets the rest.
  const auto [text_area, button_row] =
      tui::split(inner, tui::Direction::Vertical, {tui::Constraint::min(1), tui::Constraint::length(1)});

  // The return keeps the trust question away from the code below, which reads the subject, paths,
  // labels and hunks.
  if (dialog->trust) {
    Lines lines = trust_question_lines(*dialog->trust, theme);
    lines.push_back(tui::Line::raw("y/Enter trusts \u00b7 n/Esc leaves it untrusted \u00b7 j/k scroll"));
    draw_text(buf, theme, text_area, std::move(lines), dialog->scroll);
    push_buttons(hits, render_button_pair(buf, theme, button_row, {"Enter", "Trust"}, {"Esc", "Cancel"}),
                 ButtonId::DialogConfirm, ButtonId::DialogCancel);
    return;
  }
  Lines lines;
  lines.push_back(tui::Line::raw(fmt::format("Operation: {}", git::mutation::describe_mutation(dialog->subject)),
                                 role(StyleRole::Error)));
  // Called only for kinds without wording of their own; the others state their effect instead of a
  // path count.
  const auto scope = [&] { lines.push_back(tui::Line::raw(fmt::format("Exact scope: {} path(s)", dialog->paths.size()))); };
  // The else branch uses std::get, which throws if the subject is neither a lease nor a mutation,
  // so a third kind of subject needs its own branch here.
  if (const auto* lease = std::get_if<git::mutation::ConfirmationSubject::ForceWithLease>(&dialog->subject.value)) {
    lines.push_back(tui::Line::raw(fmt::format("Rewrite {}:{}.", lease->source_ref, lease->destination_ref),
                                   role(StyleRole::Warning)));
    // Shows the very OID the lease depends on, so the user can compare it before agreeing.
    lines.push_back(
        tui::Line::raw(fmt::format("Lease requires the remote ref to still equal {}.", lease->expected_oid)));
    lines.push_back(tui::Line::raw("If the remote moved, Git rejects this push. Plain --force is never used."));
  } else {
    const auto& mutation = std::get<git::mutation::ConfirmationSubject::Mutation>(dialog->subject.value);
    // Looked up for each mutation, though only the abort and skip texts use it.
    const auto operation = git::repository::operation_kind_name(mutation.sub_kind);
    switch (mutation.kind) {
      case MutationKind::Amend: {
        const auto* context = snapshot.context.ready();
        // The context may not be loaded yet; the plain word then stands in for the label, and the
        // null pointer is not read.
        const std::string head = context != nullptr ? app::head_label(context->head()) : std::string("HEAD");
        lines.push_back(tui::Line::raw(fmt::format("HEAD {} will be replaced. This rewrites local history.", head),
                                       role(StyleRole::Warning)));
        // For an amend the paths are the staged ones. With none the line reads "0 staged path(s)",
        // and its second half tells what the rewrite still does.
        lines.push_back(tui::Line::raw(fmt::format(
            "{} staged path(s) will be included; an empty staged set rewrites only metadata/message.",
            dialog->paths.size())));
        break;
      }
      case MutationKind::AbortOperation:
        lines.push_back(tui::Line::raw(
            fmt::format("Abort the in-progress {}. Git may restore index and worktree state.", operation),
            role(StyleRole::Warning)));
        break;
      case MutationKind::SkipOperation:
        lines.push_back(tui::Line::raw(fmt::format("Skip the current {} step.", operation), role(StyleRole::Warning)));
        break;
      case MutationKind::DeleteBranch:
        lines.push_back(tui::Line::raw(
            "Requires a merged tip and no worktree checkout; final deletion is expected-OID compare-and-swap.",
            role(StyleRole::Warning)));
        lines.push_back(tui::Line::raw("branch.* config is retained to avoid racing a same-name recreation."));
        break;
      // Covers the kinds not named above, including any added later.
      default: scope(); break;
    }
  }
  // From here on the text is common to leases and mutations. The paths have no heading of their
  // own, while the refs and hunks are left out entirely, heading included, when there are none.
  lines.push_back(tui::Line::raw(""));
  dialog_path_lines(lines, dialog->paths);
  if (!dialog->labels.empty()) {
    lines.push_back(tui::Line::raw("Exact refs:"));
    for (const auto& label : dialog->labels) lines.push_back(tui::Line::raw("  " + label));
  }
  if (!dialog->hunk_ids.empty()) {
    lines.push_back(tui::Line::raw(fmt::format("Exact hunks: {}", dialog->hunk_ids.size())));
    // One line per id, so the count in the heading can be checked against the list.
    for (const auto id : dialog->hunk_ids) lines.push_back(tui::Line::raw(hunk_text(id)));
  }
  lines.push_back(tui::Line::raw(""));
  lines.push_back(tui::Line::raw("y/Enter confirms \u00b7 n/Esc cancels \u00b7 j/k scroll"));
  draw_text(buf, theme, text_area, std::move(lines), dialog->scroll);
  push_buttons(hits, render_button_pair(buf, theme, button_row, {"Enter", "Confirm"}, {"Esc", "Cancel"}),
               ButtonId::DialogConfirm, ButtonId::DialogCancel);
}

// Reports the failed mutation held in the slot. It has no buttons, so the text takes the whole
// inside of the frame and the dialog is closed by key.
void render_mutation_failure(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                             tui::Rect area, HitEntries& hits) {
  const auto* failed = std::get_if<app::MutationSlot::Failed>(&snapshot.mutation_slot.value);
  if (failed == nullptr) return;
  const auto& outcome = failed->outcome;
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  const tui::Rect inner =
      render_dialog_frame(buf, theme, dialog_rect(area, 76, 20), " Mutation failed ", StyleRole::Error);
  // Needed even without buttons, or clicks would reach the panes underneath.
  push_modal(hits, area);

  Lines lines;
  lines.push_back(tui::Line::raw(
      fmt::format("Operation: {}", git::mutation::describe_mutation(outcome.kind, outcome.sub_kind)),
      role(StyleRole::Error)));
  lines.push_back(tui::Line::raw(fmt::format("Failure: {}", mutation_failure_name(outcome.failure_class))));
  lines.push_back(tui::Line::raw(exit_code_text(outcome.exit_code)));
  lines.push_back(tui::Line::raw(fmt::format("Exact scope: {} path(s)", outcome.paths.size())));
  dialog_path_lines(lines, outcome.paths);
  // The hunk ids follow the paths directly, without the heading the confirmation gives them.
  for (const auto id : outcome.hunk_ids) lines.push_back(tui::Line::raw(hunk_text(id)));
  // Warns only when something may have changed. A SafeDetached failure gets its own text, since
  // there the worktree did reach the expected commit and just HEAD stayed detached.
  if (outcome.may_have_changed) {
    lines.push_back(tui::Line::raw(
        outcome.failure_class == git::mutation::MutationFailureClass::SafeDetached
            ? "Safe partial outcome: worktree changed to the expected commit, but HEAD remains detached."
            : "The repository may have changed before failure; status was refreshed.",
        role(StyleRole::Warning)));
  }
  lines.push_back(tui::Line::raw(""));
  lines.push_back(tui::Line::raw(fmt::format("Message: {}", tui::one_line(outcome.message))));
  stderr_lines(lines, outcome.diagnostics, outcome.diagnostics_truncated);
  lines.push_back(tui::Line::raw(""));
  lines.push_back(tui::Line::raw("Esc closes \u00b7 j/k scroll"));
  // The synchronization report reads the same scroll value, so the two failure dialogs share one
  // position.
  draw_text(buf, theme, inner, std::move(lines), snapshot.view.failure_scroll);
}

// Reports the failed synchronization held in the slot. What went wrong decides which retry is
// offered: a force push with lease, a run with the terminal handed over, or none. The flags worked
// out first then steer the layout, the hints and the buttons alike, so a hint and its button
// appear together.
void render_sync_failure(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, HitEntries& hits) {
  const auto* failed = std::get_if<app::SyncSlot::Failed>(&snapshot.sync_slot.value);
  if (failed == nullptr) return;
  const auto& outcome = failed->outcome;
  const auto& request = outcome.request;
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  using Kind = git::GitFailureKind::Kind;
  const Kind kind = outcome.failure_kind.kind();
  const auto* rejected = std::get_if<git::GitFailureKind::RejectedPush>(&outcome.failure_kind.value);
  // All three are needed: the push was rejected, the reason is NonFastForward, and the request has
  // an expected OID. Without that OID there is no value for the lease to name, so the retry is not
  // offered.
  const bool force = rejected != nullptr && rejected->rejection.kind() == git::PushRejection::Kind::NonFastForward &&
                     request.expected_oid.has_value();
  // These two failures need answers typed by the user, which is why the terminal is offered to Git
  // or SSH.
  const bool interactive = kind == Kind::CredentialsRequired || kind == Kind::SshHostVerificationRequired;
  const bool buttons = force || interactive;

  const tui::Rect inner =
      render_dialog_frame(buf, theme, dialog_rect(area, 82, 22), " Synchronization failed ", StyleRole::Error);
  push_modal(hits, area);
  // With no button to show, the second constraint is 0 and the text gets that row as well.
  const auto [text_area, button_row] = tui::split(
      inner, tui::Direction::Vertical, {tui::Constraint::min(1), tui::Constraint::length(buttons ? 1 : 0)});

  Lines lines;
  lines.push_back(tui::Line::raw(fmt::format("Operation: {}", sync_operation_text(request.kind)),
                                 role(StyleRole::Error)));
  lines.push_back(tui::Line::raw(fmt::format("Remote: {}", git::shown_ref_name(request.remote))));
  lines.push_back(tui::Line::raw(fmt::format("Failure: {}", outcome.failure_kind.debug_text())));
  lines.push_back(tui::Line::raw(exit_code_text(outcome.exit_code)));
  // The optional parts of the request are listed only when set, so an absent branch, ref or OID
  // leaves no empty line.
  if (request.branch)
    lines.push_back(tui::Line::raw(fmt::format("Local branch: {}", git::shown_ref_name(*request.branch))));
  if (request.remote_ref)
    lines.push_back(tui::Line::raw(fmt::format("Remote ref: {}", git::shown_ref_name(*request.remote_ref))));
  if (request.expected_oid) {
    lines.push_back(tui::Line::raw(fmt::format("Expected remote OID: {}", *request.expected_oid)));
  }
  // The two warnings exclude each other. The uncertain outcome comes first because it says more:
  // the remote may have changed too, not just local state.
  if (outcome.outcome_uncertain) {
    lines.push_back(tui::Line::raw("Outcome uncertain: Git could not confirm whether the worktree or remote changed. "
                                   "Repository state was refreshed.",
                                   role(StyleRole::Warning)));
  } else if (outcome.local_state_may_have_changed) {
    lines.push_back(tui::Line::raw("Git may have updated local state before failing. Repository state was refreshed.",
                                   role(StyleRole::Warning)));
  }
  lines.push_back(tui::Line::raw(""));
  lines.push_back(tui::Line::raw(fmt::format("Message: {}", tui::one_line(outcome.message))));
  stderr_lines(lines, outcome.diagnostics, outcome.diagnostics_truncated);
  lines.push_back(tui::Line::raw(""));
  if (kind == Kind::CredentialsRequired) {
    lines.push_back(tui::Line::raw(
        "I explicitly hands the terminal to Git for credentials; terminal UI is restored afterward."));
  } else if (kind == Kind::SshHostVerificationRequired) {
    lines.push_back(tui::Line::raw(
        "I explicitly hands the terminal to SSH for host verification; terminal UI is restored afterward."));
  }
  if (force) {
    lines.push_back(tui::Line::raw("F opens a separate force-with-lease confirmation using the displayed expected OID."));
  }
  lines.push_back(tui::Line::raw("Esc closes \u00b7 j/k scroll"));
  draw_text(buf, theme, text_area, std::move(lines), snapshot.view.failure_scroll);
  // Esc is still named in the text above, so a dialog without buttons tells how to close it.
  if (!buttons) return;
  if (force) {
    push_buttons(hits, render_button_pair(buf, theme, button_row, {"F", "Force with lease"}, {"Esc", "Close"}),
                 ButtonId::RetryForceWithLease, ButtonId::DialogCancel);
  } else {
    // Reached only when `interactive` holds and `force` does not, so a kind other than host
    // verification must be the credentials one. Both labels share one button id, and the retry is
    // the same for the two.
    const std::string_view label = kind == Kind::SshHostVerificationRequired ? "Verify SSH host" : "Credentials";
    push_buttons(hits, render_button_pair(buf, theme, button_row, {"I", label}, {"Esc", "Close"}),
                 ButtonId::RetryInteractive, ButtonId::DialogCancel);
  }
}

}  // namespace ovix::ui
