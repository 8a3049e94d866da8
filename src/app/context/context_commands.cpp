// What the Context pane's commands do to the repository: a branch or a stash created through the
// name prompt, an exact switch, a branch deletion behind the confirmation, a stash applied by its
// object id (kept either way), a fetch of the selected remote, and a tag or stash opened in the
// Preview. Tags and remotes are read-only and stashes are never dropped: those commands answer
// with a fixed sentence and plan nothing.
#include <algorithm>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/request_checks.hpp"
#include "app/typed_text.hpp"
#include "git/ref_name.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

using git::mutation::MutationKind;
using git::mutation::MutationRequest;

// Shared by create_on_tab and delete_on_tab, so both commands give the same answer on the Tags
// tab.
constexpr std::string_view kTagsReadOnly = "Tags are read-only in this phase.";

// The ready context when it has a worktree; every command here changes a worktree.
const model::RepositoryContext* worktree_context(const RepositoryContextState& state) {
  // Callers dereference worktree_root() without testing it again, so a non-null result must keep
  // guaranteeing that it is set.
  const auto* context = state.ready();
  return context != nullptr && context->worktree_root() ? context : nullptr;
}

// The listed branch the Branches tab has selected; null when there is none.
const git::BranchRef* selected_branch(const App& app) {
  // The pane remembers a full reference name, not a position, so the branch is looked up again in
  // the current list and a name that has left the list gives null. The result points into
  // app.branches and holds only while that list is unchanged.
  const auto& selected = app.view.context_pane.selected_branch;
  if (!selected) return nullptr;
  const auto found = std::ranges::find(app.branches, *selected, &git::BranchRef::full_name);
  return found == app.branches.end() ? nullptr : &*found;
}

// Ends a command with a message: the status text is replaced, a redraw is asked for, and nothing
// is queued.
Effects refuse(App& app, std::string message) {
  app.view.status = std::move(message);
  return {{Effect::Redraw{}}};
}

// Opens an empty prompt whose kind later decides which builder submit_prompt calls. The worktree
// is not checked here but on Enter, so the prompt can open without one.
Effects create_on_tab(App& app) {
  switch (app.view.context_pane.tab) {
    case ContextTab::Branches: app.view.name_prompt = NamePrompt{{}, {}, NamePromptKind::BranchName}; break;
    case ContextTab::Stashes: app.view.name_prompt = NamePrompt{{}, {}, NamePromptKind::StashMessage}; break;
    case ContextTab::Tags: app.view.status = std::string(kTagsReadOnly); break;
    case ContextTab::Remotes: app.view.status = "Remote configuration is read-only; use f/p/P to synchronize."; break;
  }
  return {{Effect::Redraw{}}};
}

Effects delete_on_tab(App& app) {
  // Checked before the tab, so without a worktree even the read-only tabs give no message.
  const auto* context = worktree_context(app.repository);
  if (context == nullptr) return {};
  switch (app.view.context_pane.tab) {
    case ContextTab::Tags: return refuse(app, std::string(kTagsReadOnly));
    case ContextTab::Remotes: return refuse(app, "Remote configuration is read-only; ovix never deletes remotes.");
    case ContextTab::Stashes:
      return refuse(app, "Stash drop is unavailable: ovix only applies exact stash object IDs and retains the stash.");
    // The other tabs have returned by now; what follows deals with branches alone.
    case ContextTab::Branches: break;
  }
  const auto* branch = selected_branch(app);
  if (branch == nullptr) return {};
  if (branch->is_head) return refuse(app, "The current branch cannot be deleted.");
  // The request records HEAD and the branch as they are listed now, and goes to the confirmation
  // instead of the queue.
  auto request = MutationRequest::delete_branch(app.take_request_id(), context->repository_path,
                                                *context->worktree_root(), context->head(), *branch);
  return app.open_mutation_confirmation(std::move(request));
}

// Enter on the prompt: the text goes to its builder exactly as typed.
Effects submit_prompt(App& app) {
  const auto* context = worktree_context(app.repository);
  // While a mutation or a sync is running, Enter has no effect and the prompt stays open with its
  // text, so it can be pressed again later.
  if (app.mutation.is_busy() || app.sync.is_busy() || context == nullptr) return {};
  // Dereferenced without a test because submit_name_prompt, the caller, has already returned when
  // no prompt is open.
  auto& prompt = *app.view.name_prompt;
  // Taken before the branch name is checked, so a rejected name still uses up an id.
  const std::uint64_t id = app.take_request_id();
  if (prompt.kind == NamePromptKind::StashMessage) {
    // The request must be built before the reset below: prompt refers into name_prompt, and its
    // text is gone once that is cleared.
    auto request = MutationRequest::create_stash(id, context->repository_path, *context->worktree_root(),
                                                 context->head(), prompt.text);
    app.view.name_prompt.reset();
    return app.queue_mutation(std::move(request));
  }
  auto built = MutationRequest::create_branch(id, context->repository_path, *context->worktree_root(), context->head(),
                                              prompt.text);
  if (!built) {
    // A rejected name leaves the prompt open with the reason beside the typed text; the next edit
    // in submit_name_prompt clears the reason.
    prompt.error = mutation_error_text(built.error());
    return {{Effect::Redraw{}}};
  }
  app.view.name_prompt.reset();
  return app.queue_mutation(std::move(*built));
}

}  // namespace

Effects App::context_item_command(ContextCommand command) {
  switch (command) {
    case ContextCommand::Create: return create_on_tab(*this);
    case ContextCommand::Delete: return delete_on_tab(*this);
    case ContextCommand::Apply: return apply_stash(MutationKind::ApplyStash);
    default: return {};
  }
}

// Takes every key while the prompt is open, not just Enter: three codes edit, close or submit, and
// the rest are text when typeable() accepts them. Without an open prompt it does nothing.
Effects App::submit_name_prompt(std::uint32_t code) {
  if (!view.name_prompt) return {};
  auto& prompt = *view.name_prompt;
  switch (code) {
    case kInputBackspace:
      pop_character(prompt.text);
      prompt.error.reset();
      return {{Effect::Redraw{}}};
    case kInputEscape: view.name_prompt.reset(); return {{Effect::Redraw{}}};
    case kInputEnter: return submit_prompt(*this);
    default:
      if (!typeable(code)) return {};
      platform::append_utf8(prompt.text, static_cast<char32_t>(code));
      prompt.error.reset();
      return {{Effect::Redraw{}}};
  }
}

Effects App::activate_context_item() {
  switch (view.context_pane.tab) {
    case ContextTab::Branches: {
      const auto* branch = selected_branch(*this);
      if (branch == nullptr) return {};
      // Tested before the worktree, so the current branch gets its message even when no switch
      // could be made.
      if (branch->is_head)
        return refuse(*this, fmt::format("Already on branch {}.", git::shown_ref_name(branch->name)));
      const auto* context = worktree_context(repository);
      if (context == nullptr) return {};
      // Unlike a deletion, a switch is queued at once without a confirmation.
      return queue_mutation(MutationRequest::switch_branch(take_request_id(), context->repository_path,
                                                           *context->worktree_root(), context->head(), *branch));
    }
    case ContextTab::Remotes: {
      // A refusal here still redraws, while a missing selection or a remote that has left the list
      // gives no effects.
      if (!can_synchronize()) return {{Effect::Redraw{}}};
      const auto& selected = view.context_pane.selected_remote;
      if (!selected) return {};
      const auto found = std::ranges::find(remotes.remotes, *selected, &git::remote::RemoteEntry::key);
      if (found == remotes.remotes.end()) return {};
      return start_fetch(found->name);
    }
    // Only these two tabs reach the Preview code below; the cases above return on every path.
    case ContextTab::Tags:
    case ContextTab::Stashes: break;
  }
  focus_pane(Pane::Preview);
  view.preview_pane.source = PreviewSource::Context;
  Effects effects{{Effect::Redraw{}}};
  // Takes the effects by reference, so whatever it adds follows the redraw already in the list.
  request_preview(effects);
  return effects;
}

Effects App::apply_stash(MutationKind kind) {
  const auto& pane = view.context_pane;
  const auto* context = worktree_context(repository);
  // The tab is checked as well as the selection, because selected_stash on its own does not show
  // that the Stashes tab is the current one.
  if (pane.tab != ContextTab::Stashes || !pane.selected_stash || context == nullptr) return {};
  // Matched by the whole key instead of the position, so a stash that has left the list is not
  // replaced by its neighbour.
  const auto stash = std::ranges::find(stashes, *pane.selected_stash, &git::stash::StashEntry::key);
  if (stash == stashes.end()) return {};
  auto built = MutationRequest::apply_stash(take_request_id(), context->repository_path, *context->worktree_root(),
                                            context->head(), kind, git::repository::OperationKind::Merge, *stash);
  return planned_mutation(std::move(built), false);
}

}  // namespace ovix::app
