// The commit and amend commands: checks that one is possible now, then the composer (a commit) or
// the confirmation that lists what the amended commit takes from the index (an amend).
#include "app/app.hpp"

namespace ovix::app {

namespace {

std::string unavailable(std::string_view what, model::CommitBlocker blocker) {
  return std::string(what) + " unavailable: " + std::string(model::commit_blocker_label(blocker)) + ".";
}

}  // namespace

Effects App::request_commit() {
  if (mutation.is_busy() || sync.is_busy() || view.confirmation) return {};
  const auto* context = repository.ready();
  if (context == nullptr) return {};
  if (const auto blocker = context->commit_readiness().commit) {
    view.status = unavailable("Commit", *blocker);
    return {{Effect::Redraw{}}};
  }
  return open_commit_composer(false);
}

Effects App::open_commit_composer(bool amend) {
  const auto* context = repository.ready();
  if (context == nullptr) return {};
  composer::Composer opened;
  opened.staged = context->staged_changes();
  opened.amend = amend;
  if (const auto& kept = submitted_messages.of(amend)) {
    opened.title = kept->title;
    opened.body = kept->body;
  }
  view.status.reset();
  view.composer = std::move(opened);
  return {{Effect::CancelDiff{}}, {Effect::Redraw{}}};
}

Effects App::request_amend() {
  if (mutation.is_busy() || sync.is_busy() || view.confirmation || view.composer) return {};
  const auto* context = repository.ready();
  if (context == nullptr) return {};
  if (const auto blocker = context->commit_readiness().amend) {
    view.status = unavailable("Amend", *blocker);
    return {{Effect::Redraw{}}};
  }
  // The staged paths once each, in path order (the status map's keys are both); a rename's source
  // is not listed.
  std::vector<std::filesystem::path> paths;
  for (const auto& change : context->staged_changes().changes) paths.emplace_back(change.path.native());
  using Subject = git::mutation::ConfirmationSubject;
  view.confirmation =
      ConfirmationDialog{std::move(paths), {}, {}, Subject{Subject::Mutation{git::mutation::MutationKind::Amend}}, 0};
  pending_confirmation = {PendingConfirmation::AmendComposer{}};
  return {{Effect::Redraw{}}};
}

}  // namespace ovix::app
