/*
 * Turns one overlay argument such as "push-chooser:3:1" into state written straight into the app
 * record, with no event or Git command involved. The argument is cut at its colons, the first
 * piece picks the overlay, and the number of pieces must fit that overlay. Further pieces are
 * checked before anything is stored, so a false result leaves the app as it was. Samples that need
 * real data read the repository's changed paths or current branch, and fall back to empty values
 * when these are not there.
 */
#include "sample_overlay.hpp"

#include <charconv>
#include <fmt/format.h>
#include <vector>

#include "git/mutation/mutation_request.hpp"
#include "ui/status_row.hpp"

namespace ovix::render_probe {

namespace {

// The pieces are views into spec and live only as long as its text. There is at least one piece,
// even for an empty spec, and empty pieces are kept: "a::b" gives "a", "" and "b".
std::vector<std::string_view> split(std::string_view spec) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t end = spec.find(':', start);
    out.push_back(spec.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// Accepts only a whole decimal number: "12" gives 12, while "", "-1", "12x" and a value too large
// for size_t give nullopt.
std::optional<std::size_t> count(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Empty while the repository is not ready; the overlay is then still put, without paths.
std::vector<std::filesystem::path> changed_paths(const app::App& app) {
  std::vector<std::filesystem::path> out;
  if (const auto* context = app.repository.ready()) {
    for (const auto& [path, entry] : context->status_map) out.emplace_back(std::string(path.native()));
  }
  return out;
}

std::optional<git::GitFailureKind> failure_kind(std::string_view name) {
  using K = git::GitFailureKind;
  // This name belongs to a reason nested inside RejectedPush, so it is matched by hand; the kinds
  // below are found by their own debug_text().
  if (name == "NonFastForward") return K{K::RejectedPush{git::PushRejection{git::PushRejection::NonFastForward{}}}};
  const std::vector<K> all = {K{K::Cancelled{}},    K{K::TimedOut{}},           K{K::OutputLimit{}},
                              K{K::Command{}},      K{K::InvalidData{}},        K{K::StaleRequest{}},
                              K{K::CredentialsRequired{}}, K{K::SshHostVerificationRequired{}},
                              K{K::UncertainOutcome{}}};
  for (const auto& kind : all) {
    if (kind.debug_text() == name) return kind;
  }
  return std::nullopt;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be local to this file.
const std::string_view kOverlayHelp =
    "overlays (--overlay NAME[:ARG]..., repeatable):\n"
    "  confirm-discard              discard of tracked changes over the changed paths\n"
    "  prompt:branch|stash[:TEXT]   the name prompt with TEXT typed\n"
    "  remote-chooser:N[:S]         fetch chooser of remote01..N, selection S\n"
    "  push-chooser:N[:S]           push chooser of origin/branch01..N, selection S\n"
    "  mutation-failed:CLASS        failed stage of the changed paths (InvalidScope, Command, ...)\n"
    "  sync-failed:KIND             failed fetch from origin (TimedOut, CredentialsRequired, ...);\n"
    "                               NonFastForward: rejected push of the current branch\n";

bool put_sample_overlay(app::App& app, std::string_view spec) {
  const auto parts = split(spec);
  const std::string_view name = parts[0];
  auto& view = app.view;
  if (name == "confirm-discard" && parts.size() == 1) {
    view.confirmation = app::ConfirmationDialog{
        changed_paths(app),
        {},
        {},
        git::mutation::ConfirmationSubject{
            git::mutation::ConfirmationSubject::Mutation{git::mutation::MutationKind::DiscardTrackedChanges, {}}},
        0};
    return true;
  }
  if (name == "prompt" && (parts.size() == 2 || parts.size() == 3)) {
    if (parts[1] != "branch" && parts[1] != "stash") return false;
    app::NamePrompt prompt;
    prompt.kind = parts[1] == "branch" ? app::NamePromptKind::BranchName : app::NamePromptKind::StashMessage;
    if (parts.size() == 3) prompt.text = std::string(parts[2]);
    view.name_prompt = std::move(prompt);
    return true;
  }
  if ((name == "remote-chooser" || name == "push-chooser") && (parts.size() == 2 || parts.size() == 3)) {
    const auto n = count(parts[1]);
    // A missing S means selection 0, whereas an S that is present but not a number rejects the
    // whole spec.
    const auto s = parts.size() == 3 ? count(parts[2]) : std::optional<std::size_t>(0);
    if (!n || !s) return false;
    if (name == "remote-chooser") {
      app::RemotePicker picker;
      // Numbering starts at 1 and is padded to two digits: N = 3 gives remote01, remote02 and
      // remote03. N = 0 gives an empty list.
      for (std::size_t i = 1; i <= *n; ++i) picker.names.push_back(fmt::format("remote{:02}", i));
      picker.selected = *s;
      view.remote_picker = std::move(picker);
    } else {
      app::PushDestinationPicker picker;
      for (std::size_t i = 1; i <= *n; ++i) {
        picker.all.push_back({"origin", fmt::format("refs/heads/branch{:02}", i)});
      }
      // Both lists get the same entries, so visible leaves out none of them.
      picker.visible = picker.all;
      picker.selected = *s;
      view.push_picker = std::move(picker);
    }
    return true;
  }
  if (name == "mutation-failed" && parts.size() == 2) {
    // Walks the enum by value from 0 up to Io, so a class placed after Io would not be found by
    // name.
    for (std::uint8_t c = 0; c <= static_cast<std::uint8_t>(git::mutation::MutationFailureClass::Io); ++c) {
      const auto failure = static_cast<git::mutation::MutationFailureClass>(c);
      if (ui::mutation_failure_name(failure) != parts[1]) continue;
      git::mutation::MutationOutcome outcome;
      outcome.kind = git::mutation::MutationKind::StagePaths;
      outcome.paths = changed_paths(app);
      outcome.failure_class = failure;
      outcome.exit_code = 128;
      outcome.message = "sample failure";
      outcome.diagnostics = "first line\r\nsecond line\n";
      app.mutation.value = app::MutationSlot::Failed{std::move(outcome)};
      return true;
    }
    return false;
  }
  if (name == "sync-failed" && parts.size() == 2) {
    const auto kind = failure_kind(parts[1]);
    if (!kind) return false;
    git::remote::SyncOutcome outcome;
    outcome.request.remote = "origin";
    outcome.failure_kind = *kind;
    outcome.exit_code = 128;
    outcome.message = "sample failure";
    outcome.diagnostics = "fatal: sample\n";
    // Only a rejected push needs the push request; other kinds keep the request's default kind. On
    // branch main, both refs become "refs/heads/main". Without a ready repository or with HEAD not
    // on a branch, the branch fields keep their defaults and the failure is still shown.
    if (kind->rejection() != nullptr) {
      outcome.request.kind = git::remote::SyncKind::Push;
      if (const auto* context = app.repository.ready()) {
        if (const auto* branch = std::get_if<git::repository::HeadState::Branch>(&context->head().value)) {
          outcome.request.branch = branch->name;
          outcome.request.source_ref = "refs/heads/" + branch->name;
          outcome.request.remote_ref = "refs/heads/" + branch->name;
          outcome.request.expected_oid = branch->id;
        }
      }
    }
    app.sync.value = app::SyncSlot::Failed{std::move(outcome)};
    return true;
  }
  // Reached by an unknown name and also by a known one with the wrong number of pieces, such as
  // "prompt:stash:a:b", since TEXT cannot contain a colon.
  return false;
}

}  // namespace ovix::render_probe
