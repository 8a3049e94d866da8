// The repository refresh and the results of the background loads: a result that does not answer
// the newest request for the current repository changes nothing and asks for nothing.
#include <algorithm>
#include <utility>

#include "app/app.hpp"
#include "app/context_rows.hpp"
#include "app/history_items.hpp"

namespace ovix::app {

namespace {

using model::RepositoryLoad;
using S = RepositoryContextState;

// Cancellation is not shown as an error: the list handlers below clear their loading flag, then
// return with the lists and failure texts as they were.
bool cancelled(const git::LoadFailure& failure) { return failure.kind == git::LoadFailureKind::Cancelled; }

// A list result answers the newest request of its kind for the lists' current target: the load
// in flight, else the ready context, whose lists still answer until that load has found its root.
bool current(const App& app, const std::filesystem::path& worktree, std::uint64_t id, std::uint64_t newest,
             model::DiscoveryGeneration generation) {
  // Both the path and the request number must match; a result overtaken by a newer request of its
  // kind fails here even when its generation is still right.
  if (worktree != app.worktree_path || id != newest) return false;
  if (app.discovered) {
    if (app.discovered->generation == generation) return true;
    // Say the ready context has generation 6 and a refresh runs as 7. Results of 6 still pass
    // until 7 has found its root; after that only 7 is accepted.
    if (app.discovered->located) return false;
  }
  const auto* context = app.repository.ready();
  return context != nullptr && context->generation == generation;
}

// Searches the loaded pages only, so false can also mean that the commit lies on a page not
// fetched yet.
bool in_history(const model::history::HistoryModel& history, std::string_view id) {
  return std::ranges::any_of(*history.entries, [&](const auto& entry) { return entry->commit->id == id; });
}

}  // namespace

// Starts a new load while the old context, history, branches, tags and stashes stay in place. Only
// the remotes are emptied at once, together with the pickers built from them.
Effects App::refresh_repository(std::shared_ptr<const model::RepositoryContext> after_change,
                                bool change_restored_head) {
  // Raising the two numbers makes results still under way for the previous load and the previous
  // remotes request fail their checks. The new repository number also serves as the generation of
  // the lists requested below.
  ++repository_request_id;
  ++remotes_request_id;
  remotes_generation.reset();
  remotes = {};
  auto& context = view.context_pane;
  context.remotes_loading = true;
  context.remotes_failure.reset();
  context.selected_remote.reset();
  view.remote_picker.reset();
  view.push_picker.reset();
  if (context.tab == ContextTab::Remotes) {
    context.search.matches.clear();
    context.search.current_match.reset();
  }
  repository_loading = true;
  // The diff is cancelled below and the file list belongs to the old load, so neither flag may
  // wait for an answer.
  view.preview_pane.loading = false;
  view.history_pane.files_loading = false;
  view.history_pane.files_failure.reset();
  Effects effects{{Effect::CancelDiff{}},
                  {Effect::DiscoverRepository{worktree_path, repository_request_id, config.user_path,
                                              view.changes_pane.collapsed, std::move(after_change),
                                              change_restored_head}}};
  // The list of the route on screen starts now, beside the load, when it can do without the root.
  for (Effect& effect :
       discover_lists({worktree_path, std::nullopt, model::DiscoveryGeneration{repository_request_id}, false})) {
    push_effect(effects, std::move(effect));
  }
  return effects;
}

// Makes the target the one that list results are checked against, and starts with a clean record
// of what has been asked. The record is emptied before request_shown_lists, so that the lists on
// screen are asked for again for the new target.
Effects App::discover_lists(ListTarget target) {
  discovered = std::move(target);
  lists_asked = {};
  forget_lists();
  refresh_context_matches();
  keep_cursor_visible();
  Effects effects{{Effect::Redraw{}}};
  request_shown_lists(effects);
  return effects;
}

// First step of a load's progress: the root is known, HEAD not yet. Results with another path or
// request number are dropped.
Effects App::repository_located(Action::RepositoryLocated result) {
  if (result.worktree != worktree_path || result.request_id != repository_request_id) return {};
  // The lists asked for since the refresh stay asked for; the root is enough for the others.
  if (discovered && !discovered->located && discovered->generation == result.generation) {
    // The target set by refresh_repository is completed in place rather than replaced, which keeps
    // lists_asked and avoids asking twice for a list that started early.
    discovered->root = std::move(result.root);
    discovered->located = true;
    Effects effects;
    request_shown_lists(effects);
    // The redraw goes in front only when a list was really requested; otherwise the caller gets no
    // effects at all.
    if (!effects.empty()) effects.insert(effects.begin(), {Effect::Redraw{}});
    return effects;
  }
  return discover_lists({std::move(result.root), std::nullopt, result.generation});
}

// Second step: HEAD is added to the target that repository_located completed. If that target is
// absent, of another generation or already has a HEAD, a fresh one is set up from this result,
// which carries the root as well.
Effects App::repository_discovered(Action::RepositoryDiscovered result) {
  if (result.worktree != worktree_path || result.request_id != repository_request_id) return {};
  // What this load's root was enough for has been asked for already: with HEAD, the remotes can
  // be too, when they are on screen.
  if (discovered && discovered->located && !discovered->head && discovered->generation == result.generation) {
    discovered->head = std::move(result.head);
    Effects effects;
    request_shown_lists(effects);
    return effects;
  }
  return discover_lists({std::move(result.root), std::move(result.head), result.generation});
}

// Last step of a load: installs the outcome, ends the discovery target, then asks for the preview,
// the lists and the configuration. The outcome is moved away halfway through, so everything needed
// from it is read before that.
Effects App::repository_loaded(Action::RepositoryLoaded result) {
  if (result.worktree != worktree_path || result.request_id != repository_request_id) return {};
  repository_loading = false;
  // The lists asked for at this load's discovery stay when the load installs its context; the
  // others are asked for now.
  bool lists_requested = false;
  if (discovered && result.outcome) {
    const auto* ready = std::get_if<RepositoryLoad::Ready>(&result.outcome->value);
    // True only when the new context has the generation the lists were asked for. A failed, bare
    // or cancelled load gives false, and the lists count as not asked.
    lists_requested = ready != nullptr && ready->context->generation == discovered->generation;
  }
  if (!lists_requested) lists_asked = {};
  // From here on current() judges list results by the installed context's generation, so lists
  // requested during discovery still pass when the generations agree. The comparison above has to
  // come first because it reads this target.
  discovered.reset();
  // The path the configuration is read for: the working tree, or a bare repository's git folder.
  std::optional<std::filesystem::path> config_path;
  if (result.outcome) {
    if (const auto* ready = std::get_if<RepositoryLoad::Ready>(&result.outcome->value)) {
      config_path = ready->context->worktree_root();
    } else if (const auto* bare = std::get_if<RepositoryLoad::Bare>(&result.outcome->value)) {
      config_path = bare->discovery.git_dir;
    }
  }
  apply_repository_loaded(std::move(result.outcome), lists_requested, std::move(result.memo));
  // The flag is consumed whatever the outcome, so a later ordinary refresh does not set this
  // status again.
  if (std::exchange(trust_reload, false)) {
    const auto* context = repository.ready();
    if (context != nullptr && context->held_back.empty()) {
      view.status = "Trusted exact canonical repository; Git runs its configured programs.";
    } else if (!config.diagnostics.empty() &&
               config.diagnostics.front().severity == config::DiagnosticSeverity::Error) {
      view.status = config::diagnostic_line(config.diagnostics.front());
    }
  }
  ++view.layout_generation;
  Effects effects{{Effect::Redraw{}}};
  request_preview(effects);
  request_context_lists(effects);
  if (config_path) push_effect(effects, {Effect::LoadConfig{*config_path, result.request_id}});
  return effects;
}

// Drops the remotes, their selection and pickers, and the failure texts of the lists. Branches,
// tags, stashes and history entries are left in place, so the panes keep their rows until new
// results replace them.
void App::forget_lists() {
  auto& context = view.context_pane;
  auto& history_pane = view.history_pane;
  remotes_generation.reset();
  remotes = {};
  view.remote_picker.reset();
  view.push_picker.reset();
  context.selected_remote.reset();
  // The matches were found among remotes that have just been emptied, so they go too; on another
  // tab the search concerns other rows and stays.
  if (context.tab == ContextTab::Remotes) {
    context.search.matches.clear();
    context.search.current_match.reset();
  }
  context.refs_failure.reset();
  context.stashes_failure.reset();
  context.remotes_failure.reset();
  history_pane.page_loading = false;
  history_pane.page_failure.reset();
  history_pane.details_failure.reset();
  history_pane.details_loading = false;
}

// Replaces the repository and then repairs whatever pointed into the old one: the lists, the
// collapsed folders, the cursor and the selection. With lists_requested the list state is kept,
// because requests for this same load are already under way.
void App::apply_repository_loaded(std::expected<RepositoryLoad, git::LoadFailure> outcome, bool lists_requested,
                                  std::shared_ptr<const RepositoryMemo> memo) {
  auto& changes = view.changes_pane;
  // The cursor's row number is taken while the old tree still exists; it is the fallback position
  // if the cursor's path is gone from the new tree.
  std::size_t old_index = 0;
  if (repository.ready() != nullptr && changes.cursor) {
    refresh_memo();
    old_index = repository_memo->row_position(*changes.cursor).value_or(0);
  }

  if (!outcome && cancelled(outcome.error())) {
    // A superseded load leaves the repository and every selection as they were.
  } else {
    if (!outcome) {
      repository = {S::Unavailable{std::move(outcome.error())}};
    } else if (auto* ready = std::get_if<RepositoryLoad::Ready>(&outcome->value)) {
      repository = {S::Ready{std::move(ready->context)}};
    } else if (auto* bare = std::get_if<RepositoryLoad::Bare>(&outcome->value)) {
      repository = {S::Bare{worktree_path, std::move(bare->discovery.head), bare->discovery.git_dir}};
    } else {
      repository = {S::NotRepository{}};
    }
  }

  auto& context = view.context_pane;
  auto& history_pane = view.history_pane;
  if (!lists_requested) forget_lists();

  const auto* ready = repository.ready();
  // Without a ready context there is nothing to list, so history, refs and stashes are emptied
  // together with the selections that name their entries.
  if (ready == nullptr) {
    history = {};
    branches = {};
    tags = {};
    stashes = {};
    history_pane.selected_commit.reset();
    history_pane.range_anchor.reset();
    history_pane.details.reset();
    context.selected_branch.reset();
    context.selected_tag.reset();
    context.selected_stash.reset();
  }

  if (ready != nullptr) {
    changes.collapsed = collapsed_in(*ready, changes.collapsed);
    // The load was given the collapsed folders as they stood at the refresh. If a folder was
    // folded or opened since, the supplied memo no longer fits and refresh_memo has to provide the
    // rows.
    if (memo && memo->built_from(repository, changes.collapsed)) repository_memo = std::move(memo);
    refresh_memo();
    const auto& rows = repository_memo->tree_rows;
    if (!changes.cursor || !repository_memo->row_position(*changes.cursor)) {
      std::optional<model::path_tree::TreeRow> moved;
      // A file that vanished may have been renamed: with the cursor on a.txt, an entry b.txt whose
      // original path is a.txt takes the cursor along. The first such entry wins.
      if (changes.cursor && changes.cursor->kind == model::path_tree::RowKind::File) {
        for (const auto& [path, entry] : ready->status_map) {
          if (entry.original_path && git::paths_equal(entry.original_path->native(), changes.cursor->path.native())) {
            moved = model::path_tree::TreeRow{model::path_tree::RowKind::File, path};
            break;
          }
        }
      }
      if (moved) {
        changes.cursor = std::move(moved);
      } else if (rows.empty()) {
        changes.cursor.reset();
      } else {
        // Otherwise the cursor keeps its row number, limited to the list: old row 7 in a new tree
        // of 5 rows becomes row 4. Without an earlier cursor it starts at row 0.
        changes.cursor = rows[std::min(changes.cursor ? old_index : 0, rows.size() - 1)];
      }
    }
    std::erase_if(changes.selection.selected, [&](const auto& row) { return !ready->contains(row); });
    // A visual range cannot be extended without its anchor, so losing the anchor ends the whole
    // selection, even for rows that still exist.
    if (changes.selection.anchor && !ready->contains(*changes.selection.anchor)) {
      changes.selection.visual = false;
      changes.selection.anchor.reset();
      changes.selection.selected.clear();
    }
  } else {
    changes.cursor.reset();
    changes.selection = {};
  }

  // Matches and offsets come last because they depend on the rows and cursors settled above.
  refresh_changes_matches();
  refresh_history_matches();
  refresh_context_matches();
  changes_offset();
  history_offset();
  keep_cursor_visible();
}

// Adds one page to the history, and keeps fetching pages while the selected commit or the range
// anchor has not turned up yet.
Effects App::history_page_loaded(Action::HistoryPageLoaded result) {
  if (!current(*this, result.worktree, result.request_id, history_request_id, result.context_generation)) return {};
  auto& pane = view.history_pane;
  // Cleared before the cancellation check, so that a cancelled page does not leave the pane marked
  // as loading.
  pane.page_loading = false;
  if (!result.outcome && cancelled(result.outcome.error())) return {};
  const auto request_before = preview_plan();
  Effects effects{{Effect::Redraw{}}};
  if (!result.outcome) {
    // The pages already loaded stay; the selection is checked against them, since no further page
    // is coming from this request.
    pane.page_failure = std::move(result.outcome.error());
    revalidate_history_selection();
    if (!preview_plan_eq(request_before, preview_plan())) request_preview(effects);
    request_commit_details(effects);
    return effects;
  }
  pane.page_failure.reset();
  // A page at offset 0 starts the list over, so a refresh replaces the old entries instead of
  // adding to them.
  if (result.outcome->offset == 0) history = {};
  history.append_page(std::move(*result.outcome));
  auto unloaded = [&](const std::optional<std::string>& id) { return id && !in_history(history, *id); };
  // While the wanted commit may still come, the selection is not revalidated, as that would jump
  // to the first commit. With pages of 100 and the commit at row 250, the pages at 0 and 100 each
  // trigger another request, and the page at 200 ends the search.
  const bool more_wanted = history.has_more && (unloaded(pane.selected_commit) || unloaded(pane.range_anchor));
  if (!more_wanted) revalidate_history_selection();
  refresh_history_matches();
  history_offset();
  if (!preview_plan_eq(request_before, preview_plan())) request_preview(effects);
  if (more_wanted) {
    request_history_page(effects);
  } else {
    request_commit_details(effects);
    reselect_preview(effects);
  }
  return effects;
}

// The commit is compared as well as the request number, so details that arrive after the selection
// has moved on are dropped.
Effects App::commit_details_loaded(Action::CommitDetailsLoaded result) {
  auto& pane = view.history_pane;
  if (!current(*this, result.worktree, result.request_id, details_request_id, result.context_generation) ||
      pane.selected_commit != result.commit) {
    return {};
  }
  pane.details_loading = false;
  if (!result.outcome && cancelled(result.outcome.error())) return {};
  if (result.outcome) {
    pane.details = std::make_shared<const git::history::CommitDetails>(std::move(*result.outcome));
    pane.details_failure.reset();
  } else {
    // The old details are dropped with the failure, so they cannot appear beside an error about
    // another attempt.
    pane.details.reset();
    pane.details_failure = std::move(result.outcome.error());
  }
  return {{Effect::Redraw{}}};
}

// Folding a commit does not raise the request number, so the comparison with expanded_commit is
// what discards files arriving for a commit closed meanwhile.
Effects App::commit_files_loaded(Action::CommitFilesLoaded result) {
  auto& pane = view.history_pane;
  if (!current(*this, result.worktree, result.request_id, files_request_id, result.context_generation) ||
      pane.expanded_commit != result.commit) {
    return {};
  }
  pane.files_loading = false;
  if (!result.outcome && cancelled(result.outcome.error())) return {};
  if (result.outcome) {
    commit_files = std::make_shared<const git::history::ChangedPaths>(std::move(*result.outcome));
    pane.files_failure.reset();
  } else {
    commit_files.reset();
    pane.files_failure = std::move(result.outcome.error());
  }
  // File rows appear or vanish under the open commit here, which changes the length of the list,
  // so the offset is worked out again.
  history_offset();
  return {{Effect::Redraw{}}};
}

// Serves two requests that share one request number: branches with tags, and stashes. The half
// selects which loading flag and failure text are touched, so one half can fail while the other's
// list stays usable.
Effects App::refs_loaded(Action::RefsLoaded result) {
  if (!current(*this, result.worktree, result.request_id, refs_request_id, result.context_generation)) return {};
  auto& pane = view.context_pane;
  const bool refs_half = result.half == RefsHalf::BranchesAndTags;
  (refs_half ? pane.refs_loading : pane.stashes_loading) = false;
  if (!result.outcome && cancelled(result.outcome.error())) return {};
  const auto request_before = preview_plan();
  if (!result.outcome) {
    (refs_half ? pane.refs_failure : pane.stashes_failure) = std::move(result.outcome.error());
  } else if (auto* refs = std::get_if<git::RefLists>(&*result.outcome); refs != nullptr && refs_half) {
    // A list is stored only if its type agrees with the half named in the result; otherwise
    // neither list changes.
    branches = std::move(refs->branches);
    tags = std::move(refs->tags);
    pane.refs_failure.reset();
  } else if (auto* list = std::get_if<std::vector<git::stash::StashEntry>>(&*result.outcome);
             list != nullptr && !refs_half) {
    stashes = std::move(*list);
    pane.stashes_failure.reset();
  }
  revalidate_context_selection();
  refresh_context_matches();
  keep_cursor_visible();
  Effects effects{{Effect::Redraw{}}};
  // Revalidation may have moved the selection to another entry; the preview is requested only if
  // that changed its plan.
  if (!preview_plan_eq(request_before, preview_plan())) request_preview(effects);
  return effects;
}

// On success the generation is stored beside the remotes, recording which load they belong to. On
// failure the remotes, their selection and both pickers go, since the pickers offer choices taken
// from the old data.
Effects App::remotes_loaded(Action::RemotesLoaded result) {
  if (!current(*this, result.worktree, result.request_id, remotes_request_id, result.context_generation)) return {};
  auto& pane = view.context_pane;
  pane.remotes_loading = false;
  if (!result.outcome && cancelled(result.outcome.error())) return {};
  if (result.outcome) {
    remotes = std::move(*result.outcome);
    remotes_generation = result.context_generation;
    pane.remotes_failure.reset();
  } else {
    remotes = {};
    remotes_generation.reset();
    pane.selected_remote.reset();
    view.remote_picker.reset();
    view.push_picker.reset();
    pane.remotes_failure = std::move(result.outcome.error());
  }
  revalidate_context_selection();
  refresh_context_matches();
  keep_cursor_visible();
  return {{Effect::Redraw{}}};
}

// Brings the selection back to loaded entries: a missing commit falls back to the first one, or to
// none in an empty history. The file cursor is dropped with it because it belongs to a row under
// that commit.
void App::revalidate_history_selection() {
  auto& pane = view.history_pane;
  if (!pane.selected_commit || !in_history(history, *pane.selected_commit)) {
    pane.selected_commit.reset();
    if (!history.entries->empty()) pane.selected_commit = history.entries->front()->commit->id;
    pane.file_cursor.reset();
  }
  if (pane.range_anchor && !in_history(history, *pane.range_anchor)) pane.range_anchor.reset();
  // File rows exist only under an open commit, so with none open, or one no longer loaded, the
  // file cursor and the held files are cleared too.
  if (!pane.expanded_commit || !in_history(history, *pane.expanded_commit)) {
    pane.expanded_commit.reset();
    pane.file_cursor.reset();
    commit_files.reset();
    pane.files_loading = false;
    pane.files_failure.reset();
  }
  if (pane.selected_commit && pane.file_cursor) {
    const auto items = history_visible_items(history, pane.expanded_commit, commit_files.get());
    if (!history_item_index(items, *pane.selected_commit, pane.file_cursor)) pane.file_cursor.reset();
  }
}

// Checks every tab's selection, whichever list has just arrived. While the remotes are still
// empty, for instance, a refs result leaves no remote selected.
void App::revalidate_context_selection() {
  auto& pane = view.context_pane;
  auto listed = [&](const git::stash::StashKey& key) {
    return std::ranges::any_of(stashes, [&](const auto& s) { return s.key == key; });
  };
  std::erase_if(pane.expanded_stashes, [&](const auto& key) { return !listed(key); });

  auto has_branch = [&](const std::string& name) {
    return std::ranges::any_of(branches, [&](const auto& b) { return b.full_name == name; });
  };
  if (!pane.selected_branch || !has_branch(*pane.selected_branch)) {
    pane.selected_branch.reset();
    // A lost branch selection falls back to the branch HEAD is on, then to the first in the list;
    // tags, remotes and stashes go straight to the first.
    const auto head = std::ranges::find_if(branches, [](const auto& b) { return b.is_head; });
    if (head != branches.end()) {
      pane.selected_branch = head->full_name;
    } else if (!branches.empty()) {
      pane.selected_branch = branches.front().full_name;
    }
  }
  auto has_tag = [&](const std::string& name) {
    return std::ranges::any_of(tags, [&](const auto& t) { return t.full_name == name; });
  };
  if (!pane.selected_tag || !has_tag(*pane.selected_tag)) {
    pane.selected_tag.reset();
    if (!tags.empty()) pane.selected_tag = tags.front().full_name;
  }
  auto has_remote = [&](const std::string& key) {
    return std::ranges::any_of(remotes.remotes, [&](const auto& r) { return r.key == key; });
  };
  if (!pane.selected_remote || !has_remote(*pane.selected_remote)) {
    pane.selected_remote.reset();
    if (!remotes.remotes.empty()) pane.selected_remote = remotes.remotes.front().key;
  }

  // No selection and a selection that is gone both end at stashes.end(), so the same fallback
  // below handles them.
  const auto selected = pane.selected_stash
                            ? std::ranges::find_if(stashes, [&](const auto& s) { return s.key == *pane.selected_stash; })
                            : stashes.end();
  if (selected != stashes.end()) {
    // A file cursor survives only while its stash is open and still has that file row; a closed
    // stash shows no rows for it to stand on.
    if (pane.file_cursor &&
        (!pane.expanded_stashes.contains(selected->key) ||
         !pane.file_cursor->is_in(stash_file_rows(*selected)))) {
      pane.file_cursor.reset();
    }
  } else {
    pane.selected_stash.reset();
    if (!stashes.empty()) pane.selected_stash = stashes.front().key;
    pane.file_cursor.reset();
  }
}

}  // namespace ovix::app
