// Handlers whose behaviour has not been written yet. Each declines the way its own rules decline
// (an empty list, false, or no change), so an action that reaches one changes nothing; each moves
// to the file of its concern when it is written, and what stays here is what is left.
#include "app/app.hpp"

namespace ovix::app {

// Mutations and synchronisation.
Effects App::toggle_stage() { return {}; }
Effects App::discard_selection() { return {}; }
Effects App::request_commit() { return {}; }
Effects App::request_amend() { return {}; }
Effects App::request_fetch() { return {}; }
Effects App::request_pull() { return {}; }
Effects App::open_push_destination_picker() { return {}; }
Effects App::request_force_with_lease() { return {}; }
Effects App::request_interactive_handoff() { return {}; }
Effects App::repository_operation_action(git::repository::OperationAction) { return {}; }
Effects App::context_item_command(ContextCommand) { return {}; }
Effects App::submit_name_prompt(std::uint32_t) { return {}; }
Effects App::confirm() { return {}; }
Effects App::select_remote() { return {}; }
Effects App::choose_push_destination() { return {}; }
Effects App::activate_context_item() { return {}; }
Effects App::apply_mutation_result(git::mutation::MutationTaskEvent) { return {}; }
Effects App::apply_synchronization_result(SyncTaskEvent) { return {}; }

// Diff results, configuration, trust, clipboard.
Effects App::diff_prepared(Action::DiffPrepared) { return {}; }
Effects App::config_loaded(Action::ConfigLoaded) { return {}; }
Effects App::preview_preferences_saved(Action::PreviewPreferencesSaved) { return {}; }
Effects App::trust() { return {}; }
Effects App::copy_identity() { return {}; }

// The palette and the pane commands; the palette cannot open yet.
Effects App::pane_commands_action(Action::OpenPaneCommands) { return {}; }
Effects App::run_command(std::uint8_t) { return {}; }
Effects App::palette_action(const Action&) { return {}; }
void App::toggle_palette() {}

// Motions, hunks and the search line.
void App::scroll(MotionKind) { clear_key_state(); }
bool App::step_hunk(Step) { return false; }
bool App::search_action(const Action&) { return false; }
// Without a matcher the only matches known are those of an empty query: none.
void App::refresh_changes_matches() {
  if (view.changes_pane.search.query.empty()) view.changes_pane.search = {{}, {}, {}, view.changes_pane.search.input_active};
}
void App::refresh_history_matches() {
  if (view.history_pane.search.query.empty()) view.history_pane.search = {{}, {}, {}, view.history_pane.search.input_active};
}
void App::refresh_context_matches() {
  if (view.context_pane.search.query.empty()) view.context_pane.search = {{}, {}, {}, view.context_pane.search.input_active};
}

// Tree folding, the divider and pane sizes.
Effects App::collapse_or_expand(Direction direction) { return navigate_pane(direction); }
Effects App::resize_pane(Direction) { return {}; }
Effects App::step_divider(Direction) { return {}; }
Effects App::resize_divider_to(std::uint16_t) { return {}; }

// Pointer and keyboard selections, activation, the Preview's toggles, the Escape fallback.
bool App::select_change(SelectionMode, const model::path_tree::TreeRow&) { return false; }
bool App::select_hunk(SelectionMode, std::uint64_t) { return false; }
bool App::select_commit(bool, const std::string&) { return false; }
bool App::select_commit_file(const std::string&, const model::path_tree::TreeRow&) { return false; }
Effects App::toggle_commit_files(const std::string&) { return {}; }
bool App::select_branch(const std::string&) { return false; }
bool App::select_tag(const std::string&) { return false; }
bool App::select_stash(const git::stash::StashKey&) { return false; }
bool App::select_stash_file(const git::stash::StashKey&, const model::path_tree::TreeRow&) { return false; }
bool App::toggle_stash_files(const git::stash::StashKey&) { return false; }
bool App::select_remote_entry(const std::string&) { return false; }
bool App::choose_remote_row(const std::string&) { return false; }
bool App::choose_push_destination_row(const std::string&, const std::string&) { return false; }
bool App::toggle_visual_selection() { return false; }
bool App::toggle_selection_item() { return false; }
bool App::activate() { return false; }
bool App::open_diff_target() { return false; }
void App::toggle_preference(std::uint8_t) {}
bool App::escape_generic() { return false; }

}  // namespace ovix::app
