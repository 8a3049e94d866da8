// The spine of the update: which action goes where, and the tail that re-requests the preview,
// the commit details and the next history page after a change.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/app.hpp"
#include "app/preview_request.hpp"

namespace ovix::app {

namespace {

using A = Action;

// Actions that never move the geometry by themselves: apply takes no layout around them. A
// resize and a divider drag raise the layout generation inside the update instead.
constexpr std::array<std::uint8_t, 20> kNoLayoutTags = {
    tag_of<A::Digit>,           tag_of<A::GotoPrefix>,
    tag_of<A::DragDivider>,     tag_of<A::SelectHunk>,
    tag_of<A::ToggleVisual>,    tag_of<A::ToggleSelectionItem>,
    tag_of<A::OpenDiffTarget>,  tag_of<A::ToggleDiffLayout>,
    tag_of<A::ToggleWholeFile>, tag_of<A::ToggleWhitespace>,
    tag_of<A::ToggleWordWrap>,  tag_of<A::Hover>,
    tag_of<A::CopyIdentity>,    tag_of<A::SetStatus>,
    tag_of<A::Resize>,          tag_of<A::Wheel>,
    tag_of<A::ScrollTo>,        tag_of<A::Tick>,
    tag_of<A::DiffPrepared>,    tag_of<A::PreviewPreferencesSaved>,
};
static_assert(std::ranges::is_sorted(kNoLayoutTags));
static_assert(std::ranges::adjacent_find(kNoLayoutTags) == kNoLayoutTags.end());

// The actions a pending g survives: a second g, T, t, and the idle tick.
constexpr bool keeps_pending_g(std::uint8_t tag) {
  return tag == tag_of<A::GotoPrefix> || tag == tag_of<A::PreviousRouteChord> || tag == tag_of<A::Trust> ||
         tag == tag_of<A::Tick>;
}

// What an open palette never sees: status texts drawn meanwhile, configuration answers, t, and
// the palette's own commands (its pane command lists, running a command, copying the identity).
constexpr bool bypasses_palette(std::uint8_t tag) {
  return tag == tag_of<A::SetStatus> || tag == tag_of<A::ConfigLoaded> || tag == tag_of<A::PreviewPreferencesSaved> ||
         tag == tag_of<A::Trust> || tag == tag_of<A::OpenPaneCommands> || tag == tag_of<A::RunCommand> ||
         tag == tag_of<A::CopyIdentity>;
}
// What an open palette lets through to the handlers: the hover, the resize, the tick and the
// background results from RepositoryLoaded to SyncFinished, with the load's early root.
constexpr bool passes_open_palette(std::uint8_t tag) {
  return tag == tag_of<A::Hover> || tag == tag_of<A::Resize> || tag == tag_of<A::Tick> ||
         tag == tag_of<A::RepositoryLocated> ||
         (tag >= tag_of<A::RepositoryLoaded> && tag <= tag_of<A::SyncFinished>);
}
// The keys an open palette takes for itself.
constexpr bool palette_key(std::uint8_t tag) {
  return tag == tag_of<A::Motion> || tag == tag_of<A::Activate> || tag == tag_of<A::TogglePalette> ||
         tag == tag_of<A::Escape> || tag == tag_of<A::Quit>;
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

// One handler per payload and no catch-all, so that a payload nobody takes does not compile.
// A handler either returns its effects itself, or goes through `view`: the handler says whether
// anything changed, and the common tail re-requests what the change moved.
struct UpdateDispatch {
  App& app;
  const Action& action;  // for the handlers that read the whole action

  // The common tail of the view actions: a redraw, and the preview, the commit details and the
  // history selection requested again when the handler moved them. `handler` returns false when
  // nothing changed, and then nothing is asked for.
  template <class Handler>
  Effects view(Handler&& handler) {
    const std::optional<PreviewPlan> request_before = app.preview_plan();
    const auto cursor_before = app.view.changes_pane.cursor;
    const auto commit_before = app.view.history_pane.selected_commit;
    if (!handler()) return {};
    auto& v = app.view;
    if (!same_cursor(cursor_before, v.changes_pane.cursor)) v.preview_pane.staged_side = false;
    Effects effects{{Effect::Redraw{}}};
    if (const std::uint8_t tag = action.tag(); tag >= tag_of<A::ToggleDiffLayout> && tag <= tag_of<A::ToggleWordWrap>) {
      // The toggled preferences are the configuration's now, and are saved for the next run.
      app.config.settings.preview = v.preview_pane.preferences;
      push_effect(effects, {Effect::SavePreviewPreferences{v.preview_pane.preferences}});
    }
    if (!preview_plan_eq(request_before, app.preview_plan())) app.request_preview(effects);
    if (commit_before != v.history_pane.selected_commit) app.request_commit_details(effects);
    app.restore_history_selection(effects);
    return effects;
  }
  template <class Handler>
  Effects view_always(Handler&& handler) {
    return view([&] {
      handler();
      return true;
    });
  }

  // Keys, counts and routes.
  Effects operator()(const A::Digit& a) {
    return view([&] { return app.handle_digit(a.digit); });
  }
  Effects operator()(const A::Motion& a) {
    return view_always([&] { app.scroll(a.kind); });
  }
  Effects operator()(const A::GotoPrefix&) {
    return view_always([&] {
      if (app.view.pending_g) {
        app.clear_key_state();
        app.scroll(MotionKind::Top);
      } else {
        app.view.pending_g = true;
        app.view.idle_ticks = 0;
      }
    });
  }
  Effects operator()(const A::PreviousRouteChord&) {
    if (!app.view.pending_g) return {};
    return view_always([&] { app.cycle_route(true); });
  }
  Effects operator()(const A::CycleRoute& a) {
    return view_always([&] { app.cycle_route(a.step == Step::Previous); });
  }
  Effects operator()(const A::FocusPane& a) {
    return view([&] {
      app.clear_key_state();
      return app.focus_pane(a.pane);
    });
  }
  Effects operator()(const A::NavigatePane& a) { return app.navigate_pane(a.direction); }
  Effects operator()(const A::CollapseOrExpand& a) { return app.collapse_or_expand(a.direction); }
  Effects operator()(const A::ResizePane& a) { return app.resize_pane(a.direction); }
  Effects operator()(const A::StepDivider& a) { return app.step_divider(a.direction); }
  Effects operator()(const A::DragDivider& a) { return app.resize_divider_to(a.column); }
  Effects operator()(const A::Trust&) {
    if (!app.view.pending_g) return app.trust();
    // gt: the next route, without the tail, so the Preview keeps its diff until re-requested.
    app.clear_key_state();
    const auto next = static_cast<std::uint8_t>((static_cast<std::uint8_t>(app.focused_route()) + 1) % kRouteCount);
    app.go_to_route(static_cast<Route>(next));
    return {{Effect::Redraw{}}};
  }

  // Selections in the lists.
  Effects operator()(const A::SelectChange& a) {
    return view([&] { return app.select_change(a.mode, a.row); });
  }
  Effects operator()(const A::SelectHunk& a) {
    return view([&] { return app.select_hunk(a.mode, a.hunk); });
  }
  Effects operator()(const A::SelectCommit& a) {
    return view([&] { return app.select_commit(a.extend, a.commit); });
  }
  Effects operator()(const A::SelectCommitFile& a) {
    return view([&] { return app.select_commit_file(a.commit, a.row); });
  }
  Effects operator()(const A::ToggleCommitFiles& a) { return app.toggle_commit_files(a.commit); }
  Effects operator()(const A::SelectBranch& a) {
    return view([&] { return app.select_branch(a.name); });
  }
  Effects operator()(const A::SelectTag& a) {
    return view([&] { return app.select_tag(a.name); });
  }
  Effects operator()(const A::SelectStash& a) {
    return view([&] { return app.select_stash(a.stash); });
  }
  Effects operator()(const A::SelectStashFile& a) {
    return view([&] { return app.select_stash_file(a.stash, a.row); });
  }
  Effects operator()(const A::ToggleStashFiles& a) {
    return view([&] { return app.toggle_stash_files(a.stash); });
  }
  Effects operator()(const A::SelectRemote& a) {
    return view([&] { return app.select_remote_entry(a.name); });
  }
  Effects operator()(const A::ChooseRemote& a) {
    return view([&] { return app.choose_remote_row(a.name); });
  }
  Effects operator()(const A::ChoosePushDestination& a) {
    return view([&] { return app.choose_push_destination_row(a.remote, a.branch); });
  }
  Effects operator()(const A::ToggleVisual&) {
    return view([&] { return app.toggle_visual_selection(); });
  }
  Effects operator()(const A::ToggleSelectionItem&) {
    return view([&] { return app.toggle_selection_item(); });
  }

  // Repository changes and synchronisation; their handlers write the whole list.
  Effects operator()(const A::Stage&) { return app.toggle_stage(); }
  Effects operator()(const A::Discard&) { return app.discard_selection(); }
  Effects operator()(const A::Commit&) { return app.request_commit(); }
  Effects operator()(const A::Amend&) { return app.request_amend(); }
  Effects operator()(const A::Fetch&) { return app.request_fetch(); }
  Effects operator()(const A::Pull&) { return app.request_pull(); }
  Effects operator()(const A::Push&) { return app.open_push_destination_picker(); }
  Effects operator()(const A::ForceWithLease&) { return app.request_force_with_lease(); }
  Effects operator()(const A::InteractiveCredentials&) { return app.request_interactive_handoff(); }
  Effects operator()(const A::Operation& a) { return app.repository_operation_action(a.action); }
  Effects operator()(const A::Context& a) { return app.context_pane_action(a.command); }
  Effects operator()(const A::TextInput& a) { return app.submit_name_prompt(a.code); }
  Effects operator()(const A::Composer& a) { return app.submit_commit_composer(a.command); }
  Effects operator()(const A::Confirm&) { return app.confirm(); }
  Effects operator()(const A::Refresh&) { return app.refresh_repository(); }
  Effects operator()(const A::Activate&) {
    if (app.view.remote_picker) return app.select_remote();
    if (app.view.push_picker) return app.choose_push_destination();
    if (app.view.focused_pane == Pane::Context) return app.activate_context_item();
    return view([&] { return app.activate(); });
  }

  // The Preview.
  Effects operator()(const A::OpenDiffTarget&) {
    return view([&] { return app.open_diff_target(); });
  }
  Effects operator()(const A::ToggleDiffLayout&) { return toggle(tag_of<A::ToggleDiffLayout>); }
  Effects operator()(const A::ToggleWholeFile&) { return toggle(tag_of<A::ToggleWholeFile>); }
  Effects operator()(const A::ToggleWhitespace&) { return toggle(tag_of<A::ToggleWhitespace>); }
  Effects operator()(const A::ToggleWordWrap&) { return toggle(tag_of<A::ToggleWordWrap>); }
  Effects operator()(const A::Hunk& a) {
    return view([&] {
      const bool context_route = app.focused_route() >= Route::Branches;
      if (context_route && app.view.focused_pane != Pane::Preview) {
        app.cycle_context_tab(a.step);
        return true;
      }
      return app.step_hunk(a.step);
    });
  }

  // Search, the palette, hints.
  Effects operator()(const A::SearchOpen&) { return search(); }
  Effects operator()(const A::SearchChar&) { return search(); }
  Effects operator()(const A::SearchBackspace&) { return search(); }
  Effects operator()(const A::SearchSubmit&) { return search(); }
  Effects operator()(const A::SearchStep&) { return search(); }
  Effects operator()(const A::TogglePalette&) {
    return view_always([&] { app.toggle_palette(); });
  }
  Effects operator()(const A::OpenPaneCommands& a) { return app.pane_commands_action(a); }
  Effects operator()(const A::RunCommand& a) { return app.run_command(a.command); }
  Effects operator()(A::Hover&& a) {
    return view([&] { return app.hover(std::move(a.hint)); });
  }
  Effects operator()(const A::CopyIdentity&) { return app.copy_identity(); }
  Effects operator()(A::SetStatus&& a) {
    app.view.status = std::move(a.text);
    return {{Effect::Redraw{}}};
  }

  // Leaving.
  Effects operator()(const A::Escape&) {
    if (fetch_running(app.sync)) return app.cancel_fetch();
    if (app.escape_quits()) return {{Effect::Quit{}}};
    return view([&] { return app.escape_generic(); });
  }
  Effects operator()(const A::Quit&) {
    if (quit_ends_run()) return {{Effect::Quit{}}};
    return view_always([&] {
      app.view.palette_open = false;
      app.view.changes_pane.search.input_active = false;
      app.view.preview_pane.search.input_active = false;
      app.view.history_pane.search.input_active = false;
      app.view.context_pane.search.input_active = false;
    });
  }
  Effects operator()(const A::Suspend&) { return {{Effect::Suspend{}}}; }

  // The terminal and the clock.
  Effects operator()(const A::Resize& a) {
    return view([&] { return app.resize(a.width, a.height); });
  }
  Effects operator()(const A::Wheel& a) {
    return view_always([&] { app.wheel_scroll(a.pane, a.axis, a.delta); });
  }
  Effects operator()(const A::ScrollTo& a) {
    return view_always([&] { app.scroll_to(a.pane, a.axis, a.offset); });
  }
  Effects operator()(const A::Tick&) {
    return view([&] { return app.tick(); });
  }

  // The results of background work.
  Effects operator()(A::RepositoryLoaded&& a) { return app.repository_loaded(std::move(a)); }
  Effects operator()(A::RepositoryLocated&& a) { return app.repository_located(std::move(a)); }
  Effects operator()(A::RepositoryDiscovered&& a) { return app.repository_discovered(std::move(a)); }
  Effects operator()(A::HistoryPageLoaded&& a) { return app.history_page_loaded(std::move(a)); }
  Effects operator()(A::CommitDetailsLoaded&& a) { return app.commit_details_loaded(std::move(a)); }
  Effects operator()(A::CommitFilesLoaded&& a) { return app.commit_files_loaded(std::move(a)); }
  Effects operator()(A::RefsLoaded&& a) { return app.refs_loaded(std::move(a)); }
  Effects operator()(A::RemotesLoaded&& a) { return app.remotes_loaded(std::move(a)); }
  Effects operator()(A::DiffPrepared&& a) { return app.diff_prepared(std::move(a)); }
  Effects operator()(A::MutationFinished&& a) { return app.apply_mutation_result(std::move(a.event)); }
  Effects operator()(A::SyncFinished&& a) { return app.apply_synchronization_result(std::move(a.event)); }
  Effects operator()(A::ConfigLoaded&& a) { return app.config_loaded(std::move(a)); }
  Effects operator()(A::PreviewPreferencesSaved&& a) { return app.preview_preferences_saved(std::move(a)); }
  Effects operator()(A::PathIdentityRead&& a) { return app.path_identity_read(std::move(a)); }

 private:
  Effects toggle(std::uint8_t tag) {
    return view_always([&] { app.toggle_preference(tag); });
  }
  Effects search() {
    return view([&] { return app.search_action(action); });
  }

  // Whether a quit key ends the run now. It does not while the palette, a dialog or a search
  // input has the keys (the key closes those instead), nor while a repository change or a
  // synchronisation runs: leaving would abandon a change half made or a push of unknown outcome,
  // so the refusal says so instead of ignoring the key.
  bool quit_ends_run() {
    auto& v = app.view;
    const bool dialog = v.confirmation || v.remote_picker || v.push_picker || v.composer || v.name_prompt;
    bool searching = false;
    switch (v.focused_pane) {
      case Pane::Changes: searching = editing(v.changes_pane.search); break;
      case Pane::Preview: searching = editing(v.preview_pane.search); break;
      case Pane::History: searching = editing(v.history_pane.search); break;
      case Pane::Context: searching = editing(v.context_pane.search); break;
    }
    if (v.palette_open || dialog || searching) return false;
    if (!app.mutation.is_busy() && !app.sync.is_busy()) return true;
    if (app.mutation.is_busy()) {
      v.quit_refusal = std::string(kQuitWaitsForChange);
    } else if (fetch_running(app.sync)) {
      v.quit_refusal = std::string(kQuitWaitsForFetch);
    } else {
      v.quit_refusal = std::string(kQuitWaitsForSync);
    }
    return false;
  }
};

bool action_takes_layout(std::uint8_t tag) { return !std::ranges::binary_search(kNoLayoutTags, tag); }

Effects App::apply(Action action) {
  std::optional<FrameLayout> before;
  if (action_takes_layout(action.tag())) before = layout();
  const std::uint64_t generation = view.layout_generation;
  Effects effects = update(std::move(action));
  // A route moved to while a load reads its status gets its lists at once.
  if (discovered) {
    const std::size_t asked = effects.size();
    request_shown_lists(effects);
    if (effects.size() != asked && std::ranges::none_of(effects, [](const Effect& e) { return e.is<Effect::Redraw>(); })) {
      push_effect(effects, {Effect::Redraw{}});
    }
  }
  refresh_memo();
  // The hit map of the last frame names the old geometry: a redraw that moves it starts a new
  // generation, unless the update (or a nested apply) already did.
  if (before && view.layout_generation == generation &&
      std::ranges::any_of(effects, [](const Effect& e) { return e.is<Effect::Redraw>(); }) && layout() != *before) {
    ++view.layout_generation;
  }
  return effects;
}

// The gates every action passes before its handler, in this order: a pending g ends with any
// action it does not survive; an open palette takes its own keys and swallows what it does not
// let through. Then the action goes to its one handler.
Effects App::update(Action action) {
  const std::uint8_t tag = action.tag();
  if (view.pending_g && !keeps_pending_g(tag)) {
    view.pending_g = false;
    view.idle_ticks = 0;
  }
  if (view.palette_open && !bypasses_palette(tag)) {
    if (palette_key(tag)) return palette_action(action);
    if (!passes_open_palette(tag)) return {};
  }
  return std::visit(UpdateDispatch{*this, action}, std::move(action.value));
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
