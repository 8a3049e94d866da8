/*
 * Performs one configuration effect and packs the outcome, failures included, into a result
 * action. A plain reload goes through load without the writer lock. The two writes take the lock
 * first and hand the held lock to the persisting call. When the lock cannot be had, no write is
 * tried and the answer carries the reason.
 */
#include "tasks/perform_config.hpp"

#include <utility>

#include "config/preview_save.hpp"
#include "config/repository_config.hpp"
#include "config/trust.hpp"
#include "config/user_config.hpp"

namespace ovix::tasks {

namespace {

using app::Action;
using app::Effect;

config::ConfigState load(const std::optional<std::filesystem::path>& user_path, theme::ColorDepth depth,
                         const std::filesystem::path& repository) {
  auto user = config::load_user_config(user_path, depth);
  // The user file has to be loaded first, because its state and its trust list are both inputs to
  // the repository step; they are moved, as nothing here needs them afterwards.
  return config::apply_repository_config(std::move(user.state), std::move(user.trusted), repository, depth);
}

config::ConfigState persist_trust(const std::optional<std::filesystem::path>& user_path, theme::ColorDepth depth,
                                  config::ConfigWriterLock& writer_lock, const std::filesystem::path& repository) {
  auto held = writer_lock.lock();
  if (held) return config::persist_repository_trust(*held, user_path, depth, repository);
  // Nothing is written past a broken lock; the reload says why trust did not stick.
  config::ConfigState state = load(user_path, depth, repository);
  // Goes in after the reload, whose own diagnostics would otherwise stand ahead of it. The source
  // names the user file when start-up found one.
  config::insert_diagnostic_first(
      state.diagnostics,
      {user_path ? config::DiagnosticSource::user(*user_path) : config::DiagnosticSource::user_path(),
       "could not persist repository trust because the configuration writer is unavailable: " + held.error(),
       config::DiagnosticSeverity::Error});
  return state;
}

}  // namespace

std::optional<Action::PreviewPreferencesSaved> perform_preview_save(
    const std::optional<std::filesystem::path>& user_path, theme::ColorDepth depth,
    config::ConfigWriterLock& writer_lock, const config::PreviewPreferences& preferences,
    const std::function<bool()>& still_newest) {
  // A lock failure is answered before still_newest is asked, so an outdated save reports it as
  // well.
  auto held = writer_lock.lock();
  if (!held) {
    return Action::PreviewPreferencesSaved{
        "could not persist preview preferences because the configuration writer is unavailable: " + held.error()};
  }
  // Asked after the wait for the lock, since a newer save may have been requested meanwhile; with
  // an earlier check, old preferences could be written over newer ones. It also precedes the path
  // check, so a superseded save stays silent even without a user path.
  if (!still_newest()) return std::nullopt;
  if (!user_path) return Action::PreviewPreferencesSaved{"no writable platform user-config path is available"};
  auto saved = config::persist_preview_preferences(*held, *user_path, depth, preferences);
  if (!saved) {
    return Action::PreviewPreferencesSaved{"could not atomically persist preview preferences: " + saved.error().text};
  }
  // No text means the preferences were saved; the answers above carry the reason they were not.
  return Action::PreviewPreferencesSaved{std::nullopt};
}

bool performs_config(const Effect& effect) {
  return effect.is<Effect::LoadConfig>() || effect.is<Effect::PersistTrust>() ||
         effect.is<Effect::SavePreviewPreferences>();
}

std::optional<Action> perform_config(const Effect& effect, const std::optional<std::filesystem::path>& user_path,
                                     theme::ColorDepth depth, config::ConfigWriterLock& writer_lock) {
  if (const auto* e = std::get_if<Effect::LoadConfig>(&effect.value)) {
    return Action{Action::ConfigLoaded{e->repository, e->request_id, load(user_path, depth, e->repository)}};
  }
  if (const auto* e = std::get_if<Effect::PersistTrust>(&effect.value)) {
    return Action{Action::ConfigLoaded{e->repository, e->request_id,
                                       persist_trust(user_path, depth, writer_lock, e->repository)}};
  }
  if (const auto* e = std::get_if<Effect::SavePreviewPreferences>(&effect.value)) {
    // The dereference holds because perform_preview_save gives no answer only when still_newest
    // says no, and here it says yes.
    return Action{*perform_preview_save(user_path, depth, writer_lock, e->preferences, [] { return true; })};
  }
  return std::nullopt;
}

}  // namespace ovix::tasks
