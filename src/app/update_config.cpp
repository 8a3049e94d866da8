// Trust, configuration reloads, preview-preference toggles and their saves, and the copy command:
// keeping the record's copy of the configuration in step with the user file and the trusted
// repository file.
#include "app/app.hpp"
#include "app/missing_file_diagnostic.hpp"
#include "app/trust_offer.hpp"
#include "git/path_order.hpp"

namespace ovix::app {

namespace {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return git::paths_equal(a.native(), b.native());
}

// The canonical repository path the repository file's state names, if any.
const std::filesystem::path* config_repository(const config::RepositoryConfigState& state) {
  if (const auto* applied = std::get_if<config::RepositoryConfigApplied>(&state)) return &applied->repository_path;
  if (const auto* untrusted = std::get_if<config::RepositoryConfigUntrusted>(&state)) return &untrusted->repository_path;
  if (const auto* rejected = std::get_if<config::RepositoryConfigRejected>(&state)) return &rejected->repository_path;
  return nullptr;
}

}  // namespace

Effects App::trust() {
  if (view.confirmation) return {};
  const auto offer = trust_offer(config, repository);
  if (!offer || !offer->possible) return {};
  // Nothing is written until the user has seen what trusting lets run and applies.
  view.confirmation = trust_confirmation(trust_question(*offer, config));
  pending_confirmation = {PendingConfirmation::Trust{}};
  return {{Effect::Redraw{}}};
}

Effects App::give_trust(const std::optional<TrustQuestion>& asked) {
  auto offer = trust_offer(config, repository);
  if (!offer || !offer->possible || !asked) {
    view.status = "Trust was not given: the repository no longer waits for it.";
    return {{Effect::Redraw{}}};
  }
  // A reload while the question was open may have changed the answer's scope: ask again.
  if (auto question = trust_question(*offer, config); question != *asked) {
    view.confirmation = trust_confirmation(std::move(question));
    pending_confirmation = {PendingConfirmation::Trust{}};
    view.status = "What trusting lets run or applies changed while the question was open; read it again.";
    return {{Effect::Redraw{}}};
  }
  std::filesystem::path path = std::move(offer->repository);
  view.status = "Persisting trust for exact canonical repository " + path.string() + "\u2026";
  trust_requested = true;
  return {{Effect::PersistTrust{std::move(path), repository_request_id}}, {Effect::Redraw{}}};
}

Effects App::config_loaded(Action::ConfigLoaded result) {
  if (result.request_id != repository_request_id) return {};
  // The path this record loads its configuration for: the working tree, or a bare repository's
  // git folder; else the repository the configuration itself names.
  const std::filesystem::path* known = nullptr;
  if (const auto* context = repository.ready(); context != nullptr && context->worktree_root()) {
    known = &*context->worktree_root();
  } else if (const auto* bare = std::get_if<RepositoryContextState::Bare>(&repository.value)) {
    known = &bare->git_dir;
  }
  if (known == nullptr || !same_path(*known, result.repository)) {
    const auto* named = config_repository(config.repository_config);
    if (named == nullptr || !same_path(*named, result.repository)) return {};
  }
  const bool trusted_now = std::holds_alternative<config::RepositoryConfigUntrusted>(config.repository_config) &&
                           std::holds_alternative<config::RepositoryConfigApplied>(result.config.repository_config);
  // The Preview keeps its own preferences: only the toggles change those.
  config = std::move(result.config);
  if (trusted_now) view.status = "Trusted exact canonical repository config and reloaded it.";
  ++view.layout_generation;
  Effects effects{{Effect::ApplyTerminalSettings{config.settings}}, {Effect::Redraw{}}};
  const auto* context = repository.ready();
  if (std::exchange(trust_requested, false) && context != nullptr && !context->held_back.empty()) {
    // Only a new load reads the trust list again and lets Git run as configured.
    trust_reload = true;
    for (Effect& effect : refresh_repository()) push_effect(effects, std::move(effect));
  }
  return effects;
}

Effects App::preview_preferences_saved(Action::PreviewPreferencesSaved result) {
  if (result.error) {
    view.status = "Preview preferences not saved: " + *result.error;
  } else if (config.user_status == config::UserConfigStatus::Missing) {
    // The save has just created the file.
    config.user_status = config::UserConfigStatus::Loaded;
    drop_missing_file_diagnostic(config.diagnostics);
  }
  return {{Effect::Redraw{}}};
}

Effects App::copy_identity() {
  auto text = selection_clipboard_text();
  if (!text) {
    view.status = "Nothing copyable is selected in this pane.";
    return {{Effect::Redraw{}}};
  }
  view.status = "Requested explicit terminal clipboard copy.";
  return {{Effect::CopyToClipboard{std::move(*text)}}, {Effect::Redraw{}}};
}

void App::toggle_preference(std::uint8_t tag) {
  auto& preferences = view.preview_pane.preferences;
  switch (tag) {
    case tag_of<Action::ToggleDiffLayout>:
      preferences.layout = preferences.layout == config::PreviewLayout::Unified ? config::PreviewLayout::Intraline
                                                                                : config::PreviewLayout::Unified;
      break;
    case tag_of<Action::ToggleWholeFile>:
      if (preferences.scope == config::PreviewScope::Patch) {
        preferences.scope = config::PreviewScope::WholeFile;
        view.preview_pane.hunk_cursor.reset();
      } else {
        preferences.scope = config::PreviewScope::Patch;
      }
      break;
    case tag_of<Action::ToggleWhitespace>:
      preferences.whitespace = preferences.whitespace == config::WhitespaceMode::Exact
                                   ? config::WhitespaceMode::IgnoreAllSpace
                                   : config::WhitespaceMode::Exact;
      break;
    case tag_of<Action::ToggleWordWrap>:
      preferences.word_wrap = !preferences.word_wrap;
      view.scroll_offsets[Pane::Preview] = {};
      break;
    default: break;
  }
}

}  // namespace ovix::app
