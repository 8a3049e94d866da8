// The spine of the update: which action goes where, and the tail that re-requests the preview,
// the commit details and the next history page after a change.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "app/preview_request.hpp"

namespace ovix::app {

namespace {

using A = Action;

// Actions that never move the geometry by themselves: apply takes no layout around them. A
// resize and a divider drag raise the layout generation inside the update instead.
constexpr std::array<std::uint8_t, 20> kNoLayoutTags = {
    A::Digit::kTag,           A::GotoPrefix::kTag,       A::DragDivider::kTag,
    A::SelectHunk::kTag,      A::ToggleVisual::kTag,     A::ToggleSelectionItem::kTag,
    A::OpenDiffTarget::kTag,  A::ToggleDiffLayout::kTag, A::ToggleWholeFile::kTag,
    A::ToggleWhitespace::kTag, A::ToggleWordWrap::kTag,  A::Hover::kTag,
    A::CopyIdentity::kTag,    A::SetStatus::kTag,        A::Resize::kTag,
    A::Wheel::kTag,           A::ScrollTo::kTag,         A::Tick::kTag,
    A::DiffPrepared::kTag,    A::PreviewPreferencesSaved::kTag,
};
static_assert(std::ranges::is_sorted(kNoLayoutTags));
static_assert(std::ranges::adjacent_find(kNoLayoutTags) == kNoLayoutTags.end());

// The actions a pending g survives: a second g, T, t, and the idle tick.
constexpr bool keeps_pending_g(std::uint8_t tag) {
  return tag == A::GotoPrefix::kTag || tag == A::PreviousRouteChord::kTag || tag == A::Trust::kTag ||
         tag == A::Tick::kTag;
}

// What an open palette lets through to the rest of the update: the hover, the resize, the tick
// and the background results.
constexpr bool passes_open_palette(std::uint8_t tag) {
  return tag == A::Hover::kTag || tag == A::Resize::kTag || tag == A::Tick::kTag ||
         (tag >= A::RepositoryLoaded::kTag && tag <= A::SyncFinished::kTag);
}
constexpr bool palette_key(std::uint8_t tag) {
  return tag == A::Motion::kTag || tag == A::Activate::kTag || tag == A::TogglePalette::kTag ||
         tag == A::Escape::kTag || tag == A::Quit::kTag;
}

bool same_cursor(const std::optional<model::path_tree::TreeRow>& a, const std::optional<model::path_tree::TreeRow>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

constexpr std::string_view kQuitWaitsForChange = "A repository change is still running; quit again when it ends.";
constexpr std::string_view kQuitWaitsForFetch = "A fetch is still running; Esc cancels it, then quit again.";
constexpr std::string_view kQuitWaitsForSync = "A synchronization is still running; quit again when it ends.";

bool fetch_running(const SyncSlot& sync) {
  const auto* running = std::get_if<SyncSlot::Running>(&sync.value);
  return running != nullptr && !running->cancellation_unavailable;
}

template <typename Match>
bool editing(const PaneSearch<Match>& search) {
  return search.input_active;
}

}  // namespace

bool action_takes_layout(std::uint8_t tag) { return !std::ranges::binary_search(kNoLayoutTags, tag); }

Effects App::apply(Action action) {
  std::optional<FrameLayout> before;
  if (action_takes_layout(action.tag())) before = layout();
  const std::uint64_t generation = view.layout_generation;
  Effects effects = update(std::move(action));
  refresh_memo();
  // The hit map of the last frame names the old geometry: a redraw that moves it starts a new
  // generation, unless the update (or a nested apply) already did.
  if (before && view.layout_generation == generation &&
      std::ranges::any_of(effects, [](const Effect& e) { return e.is<Effect::Redraw>(); }) && layout() != *before) {
    ++view.layout_generation;
  }
  return effects;
}

Effects App::update(Action action) {
  const std::uint8_t tag = action.tag();
  if (view.pending_g && !keeps_pending_g(tag)) {
    view.pending_g = false;
    view.idle_ticks = 0;
  }
  if (auto* status = std::get_if<A::SetStatus>(&action.value)) {
    view.status = std::move(status->text);
    return {{Effect::Redraw{}}};
  }
  if (auto* loaded = std::get_if<A::ConfigLoaded>(&action.value)) return config_loaded(std::move(*loaded));
  if (auto* saved = std::get_if<A::PreviewPreferencesSaved>(&action.value)) {
    return preview_preferences_saved(std::move(*saved));
  }
  if (tag == A::Trust::kTag) {
    if (!view.pending_g) return trust();
    // gt: the next route, without the tail, so the Preview keeps its diff until re-requested.
    clear_key_state();
    const auto next = static_cast<std::uint8_t>((static_cast<std::uint8_t>(focused_route()) + 1) % kRouteCount);
    go_to_route(static_cast<Route>(next));
    return {{Effect::Redraw{}}};
  }
  if (auto* open = std::get_if<A::OpenPaneCommands>(&action.value)) return pane_commands_action(*open);
  if (const auto* run = std::get_if<A::RunCommand>(&action.value)) return run_command(run->command);
  if (tag == A::CopyIdentity::kTag) return copy_identity();

  if (view.palette_open) {
    if (palette_key(tag)) return palette_action(action);
    if (!passes_open_palette(tag)) return {};
  }
  bool done = false;
  Effects effects = first_dispatch(action, done);
  if (done) return effects;
  return view_path(std::move(action));
}

// The actions whose handlers write the whole list, and the results; `done` false sends the
// action on to the view path.
Effects App::first_dispatch(Action& action, bool& done) {
  done = true;
  switch (action.tag()) {
    case A::Stage::kTag: return toggle_stage();
    case A::Discard::kTag: return discard_selection();
    case A::Commit::kTag: return request_commit();
    case A::Amend::kTag: return request_amend();
    case A::Fetch::kTag: return request_fetch();
    case A::Pull::kTag: return request_pull();
    case A::Push::kTag: return open_push_destination_picker();
    case A::ForceWithLease::kTag: return request_force_with_lease();
    case A::InteractiveCredentials::kTag: return request_interactive_handoff();
    case A::Operation::kTag: return repository_operation_action(std::get<A::Operation>(action.value).action);
    case A::Context::kTag: return context_pane_action(std::get<A::Context>(action.value).command);
    case A::TextInput::kTag: return submit_name_prompt(std::get<A::TextInput>(action.value).code);
    case A::Composer::kTag: return submit_commit_composer(std::get<A::Composer>(action.value).command);
    case A::Confirm::kTag: return confirm();
    case A::Activate::kTag:
      if (view.remote_picker) return select_remote();
      if (view.push_picker) return choose_push_destination();
      if (view.focused_pane == Pane::Context) return activate_context_item();
      break;
    case A::Refresh::kTag: return refresh_repository();
    case A::Escape::kTag:
      if (fetch_running(sync)) return cancel_fetch();
      if (escape_quits()) return {{Effect::Quit{}}};
      break;
    case A::Quit::kTag: {
      const bool dialog = view.confirmation || view.remote_picker || view.push_picker || view.composer ||
                          view.name_prompt;
      bool searching = false;
      switch (view.focused_pane) {
        case Pane::Changes: searching = editing(view.changes_pane.search); break;
        case Pane::Preview: searching = editing(view.preview_pane.search); break;
        case Pane::History: searching = editing(view.history_pane.search); break;
        case Pane::Context: searching = editing(view.context_pane.search); break;
      }
      if (view.palette_open || dialog || searching) break;
      if (!mutation.is_busy() && !sync.is_busy()) return {{Effect::Quit{}}};
      // Leaving would abandon a change half made or a push of unknown outcome; say so instead of
      // ignoring the key.
      if (mutation.is_busy()) {
        view.quit_refusal = std::string(kQuitWaitsForChange);
      } else if (fetch_running(sync)) {
        view.quit_refusal = std::string(kQuitWaitsForFetch);
      } else {
        view.quit_refusal = std::string(kQuitWaitsForSync);
      }
      break;
    }
    case A::Suspend::kTag: return {{Effect::Suspend{}}};
    case A::RepositoryLoaded::kTag: return repository_loaded(std::move(std::get<A::RepositoryLoaded>(action.value)));
    case A::RepositoryDiscovered::kTag:
      return repository_discovered(std::move(std::get<A::RepositoryDiscovered>(action.value)));
    case A::HistoryPageLoaded::kTag:
      return history_page_loaded(std::move(std::get<A::HistoryPageLoaded>(action.value)));
    case A::CommitDetailsLoaded::kTag:
      return commit_details_loaded(std::move(std::get<A::CommitDetailsLoaded>(action.value)));
    case A::CommitFilesLoaded::kTag:
      return commit_files_loaded(std::move(std::get<A::CommitFilesLoaded>(action.value)));
    case A::RefsLoaded::kTag: return refs_loaded(std::move(std::get<A::RefsLoaded>(action.value)));
    case A::RemotesLoaded::kTag: return remotes_loaded(std::move(std::get<A::RemotesLoaded>(action.value)));
    case A::DiffPrepared::kTag: return diff_prepared(std::move(std::get<A::DiffPrepared>(action.value)));
    case A::MutationFinished::kTag:
      return apply_mutation_result(std::move(std::get<A::MutationFinished>(action.value).event));
    case A::SyncFinished::kTag:
      return apply_synchronization_result(std::move(std::get<A::SyncFinished>(action.value).event));
    case A::PathIdentityRead::kTag: return path_identity_read(std::move(std::get<A::PathIdentityRead>(action.value)));
    default:
      break;
  }
  done = false;
  return {};
}

Effects App::view_path(Action action) {
  const std::optional<PreviewPlan> request_before = preview_plan();
  const auto cursor_before = view.changes_pane.cursor;
  const auto commit_before = view.history_pane.selected_commit;

  // Flag handlers decline with false; the always-handled cases set it; direct lists return.
  bool handled = true;
  switch (action.tag()) {
    case A::Digit::kTag: handled = handle_digit(std::get<A::Digit>(action.value).digit); break;
    case A::Motion::kTag: scroll(std::get<A::Motion>(action.value).kind); break;
    case A::GotoPrefix::kTag:
      if (view.pending_g) {
        clear_key_state();
        scroll(MotionKind::Top);
      } else {
        view.pending_g = true;
        view.idle_ticks = 0;
      }
      break;
    case A::PreviousRouteChord::kTag:
      if (!view.pending_g) return {};
      cycle_route(true);
      break;
    case A::CycleRoute::kTag: cycle_route(std::get<A::CycleRoute>(action.value).step == Step::Previous); break;
    case A::FocusPane::kTag:
      clear_key_state();
      handled = focus_pane(std::get<A::FocusPane>(action.value).pane);
      break;
    case A::NavigatePane::kTag: return navigate_pane(std::get<A::NavigatePane>(action.value).direction);
    case A::CollapseOrExpand::kTag: return collapse_or_expand(std::get<A::CollapseOrExpand>(action.value).direction);
    case A::ResizePane::kTag: return resize_pane(std::get<A::ResizePane>(action.value).direction);
    case A::StepDivider::kTag: return step_divider(std::get<A::StepDivider>(action.value).direction);
    case A::DragDivider::kTag: return resize_divider_to(std::get<A::DragDivider>(action.value).column);
    case A::SelectChange::kTag: {
      const auto& a = std::get<A::SelectChange>(action.value);
      handled = select_change(a.mode, a.row);
      break;
    }
    case A::SelectHunk::kTag: {
      const auto& a = std::get<A::SelectHunk>(action.value);
      handled = select_hunk(a.mode, a.hunk);
      break;
    }
    case A::SelectCommit::kTag: {
      const auto& a = std::get<A::SelectCommit>(action.value);
      handled = select_commit(a.extend, a.commit);
      break;
    }
    case A::SelectCommitFile::kTag: {
      const auto& a = std::get<A::SelectCommitFile>(action.value);
      handled = select_commit_file(a.commit, a.row);
      break;
    }
    case A::ToggleCommitFiles::kTag: return toggle_commit_files(std::get<A::ToggleCommitFiles>(action.value).commit);
    case A::SelectBranch::kTag: handled = select_branch(std::get<A::SelectBranch>(action.value).name); break;
    case A::SelectTag::kTag: handled = select_tag(std::get<A::SelectTag>(action.value).name); break;
    case A::SelectStash::kTag: handled = select_stash(std::get<A::SelectStash>(action.value).stash); break;
    case A::SelectStashFile::kTag: {
      const auto& a = std::get<A::SelectStashFile>(action.value);
      handled = select_stash_file(a.stash, a.row);
      break;
    }
    case A::ToggleStashFiles::kTag:
      handled = toggle_stash_files(std::get<A::ToggleStashFiles>(action.value).stash);
      break;
    case A::SelectRemote::kTag: handled = select_remote_entry(std::get<A::SelectRemote>(action.value).name); break;
    case A::ChooseRemote::kTag: handled = choose_remote_row(std::get<A::ChooseRemote>(action.value).name); break;
    case A::ChoosePushDestination::kTag: {
      const auto& a = std::get<A::ChoosePushDestination>(action.value);
      handled = choose_push_destination_row(a.remote, a.branch);
      break;
    }
    case A::ToggleVisual::kTag: handled = toggle_visual_selection(); break;
    case A::ToggleSelectionItem::kTag: handled = toggle_selection_item(); break;
    case A::Activate::kTag: handled = activate(); break;
    case A::OpenDiffTarget::kTag: handled = open_diff_target(); break;
    case A::ToggleDiffLayout::kTag:
    case A::ToggleWholeFile::kTag:
    case A::ToggleWhitespace::kTag:
    case A::ToggleWordWrap::kTag: toggle_preference(action.tag()); break;
    case A::Hunk::kTag: {
      const Step step = std::get<A::Hunk>(action.value).step;
      const bool context_route = focused_route() >= Route::Branches;
      if (context_route && view.focused_pane != Pane::Preview) {
        cycle_context_tab(step);
      } else {
        handled = step_hunk(step);
      }
      break;
    }
    case A::SearchOpen::kTag:
    case A::SearchChar::kTag:
    case A::SearchBackspace::kTag:
    case A::SearchSubmit::kTag:
    case A::SearchStep::kTag: handled = search_action(action); break;
    case A::TogglePalette::kTag: toggle_palette(); break;
    case A::Hover::kTag: handled = hover(std::move(std::get<A::Hover>(action.value).hint)); break;
    case A::Escape::kTag: handled = escape_generic(); break;
    case A::Quit::kTag:
      view.palette_open = false;
      view.changes_pane.search.input_active = false;
      view.preview_pane.search.input_active = false;
      view.history_pane.search.input_active = false;
      view.context_pane.search.input_active = false;
      break;
    case A::Resize::kTag: {
      const auto& a = std::get<A::Resize>(action.value);
      handled = resize(a.width, a.height);
      break;
    }
    case A::Wheel::kTag: {
      const auto& a = std::get<A::Wheel>(action.value);
      wheel_scroll(a.pane, a.axis, a.delta);
      break;
    }
    case A::ScrollTo::kTag: {
      const auto& a = std::get<A::ScrollTo>(action.value);
      scroll_to(a.pane, a.axis, a.offset);
      break;
    }
    case A::Tick::kTag: handled = tick(); break;
    default:
      // Trust, CopyIdentity, SetStatus, the palette's commands and the results never get here.
      return {};
  }
  if (!handled) return {};

  if (!same_cursor(cursor_before, view.changes_pane.cursor)) view.preview_pane.staged_side = false;
  Effects effects{{Effect::Redraw{}}};
  if (action.tag() >= A::ToggleDiffLayout::kTag && action.tag() <= A::ToggleWordWrap::kTag) {
    // The toggled preferences are the configuration's now, and are saved for the next run.
    config.settings.preview = view.preview_pane.preferences;
    push_effect(effects, {Effect::SavePreviewPreferences{view.preview_pane.preferences}});
  }
  if (!preview_plan_eq(request_before, preview_plan())) request_preview(effects);
  if (commit_before != view.history_pane.selected_commit) request_commit_details(effects);
  restore_history_selection(effects);
  return effects;
}

bool App::hover(std::optional<std::string> hint) {
  const bool same = hint == view.hover_hint;
  view.hover_hint = std::move(hint);
  return !same;
}

bool App::resize(std::uint16_t width, std::uint16_t height) {
  if (width == view.terminal_width && height == view.terminal_height) return false;
  view.terminal_width = width;
  view.terminal_height = height;
  ++view.layout_generation;
  view.hover_hint.reset();
  return true;
}

}  // namespace ovix::app
