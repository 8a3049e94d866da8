/*
 * Writes an action as one line of text: its name, followed in brackets by its arguments when it
 * has some. The entry point at the end visits the action's payload, which picks one of the args
 * overloads, and joins the pieces that overload returns. Fixed vocabularies come from the word
 * tables, while free text and paths are quoted. Results of background work are reduced to counts,
 * identifiers and failure messages instead of being written out in full. The caller's list of
 * stashes is passed to every overload so that a stash can be named by its selector.
 */
#include <fmt/format.h>

#include <type_traits>
#include <vector>

#include "app_script/action_text.hpp"
#include "app_script/action_words.hpp"
#include "app_script/value_syntax.hpp"
#include "git/mutation/confirmation_subject.hpp"

namespace ovix::app {

namespace {

using syntax::character;
using syntax::quote_path;
using syntax::quote_text;
using Args = std::vector<std::string>;
using Stashes = std::span<const git::stash::StashEntry>;

// Prefers the selector of the first listed entry with this key. If the list is empty or no longer
// holds the stash, all six fields of the key are written instead, so the text still identifies it.
std::string stash_text(const git::stash::StashKey& key, Stashes stashes) {
  for (const auto& entry : stashes) {
    if (entry.key == key) return entry.selector;
  }
  return fmt::format("key({}, {}, {}, {}, {}, {})", quote_text(key.revision), quote_text(key.id), quote_text(key.parents),
                     quote_text(key.date), quote_text(key.subject), key.ordinal);
}

// The named codes are one unbroken range from kInputBackspace to kInputEscape, and the table is
// indexed by the distance from its start. A code added to that range needs its word at the same
// place in the table. Codes outside the range are written as characters.
std::string input_code(std::uint32_t code) {
  if (code >= kInputBackspace && code <= kInputEscape) return std::string(words::kInputCode[code - kInputBackspace]);
  return character(code);
}

// The meaning of the number depends on the operation: EnterInsert and Move look it up in their own
// word tables, and other operations write it as a plain number.
std::string composer_parameter(const composer::ComposerCommand& command) {
  using composer::ComposerOperation;
  if (command.operation == ComposerOperation::EnterInsert) return words::word(words::kComposerInsertAt, command.parameter);
  if (command.operation == ComposerOperation::Move) return words::word(words::kComposerMotion, command.parameter);
  return std::to_string(command.parameter);
}

std::string failure(const git::LoadFailure& failure) { return "failure=" + quote_text(failure.message); }

// Returns both fields as one piece. They read as two arguments because the separator inside is the
// one describe joins with.
std::string ids(model::DiscoveryGeneration generation, std::uint64_t request_id) {
  return fmt::format("generation={}, id={}", generation.value(), request_id);
}

// The first word gives the phase: started, stage, succeeded or failed. A finished event holds a
// success or an outcome, and that decides between the last two.
std::string mutation_event(const git::mutation::MutationTaskEvent& event) {
  using E = git::mutation::MutationTaskEvent;
  if (const auto* started = std::get_if<E::Started>(&event.value)) {
    return fmt::format("started, id={}, kind={}", started->request.request_id,
                       quote_text(git::mutation::describe_mutation(started->request.kind, started->request.sub_kind)));
  }
  if (const auto* progress = std::get_if<E::Progress>(&event.value)) {
    return fmt::format("stage, id={}, stage={}", progress->request_id,
                       quote_text(git::mutation::mutation_stage_text(progress->stage)));
  }
  // With the other two alternatives ruled out, this must be Finished. A further alternative in the
  // variant would make std::get throw here until it gets a branch of its own.
  const auto& result = std::get<E::Finished>(event.value).result;
  if (const auto* success = std::get_if<git::mutation::MutationSuccess>(&result)) {
    return fmt::format("succeeded, id={}, kind={}", success->request_id,
                       quote_text(git::mutation::describe_mutation(success->kind, success->sub_kind)));
  }
  const auto& outcome = std::get<git::mutation::MutationOutcome>(result);
  // A failure is written with its id and message but without the kind, which the started event
  // carries under the same field name.
  return fmt::format("failed, id={}, message={}", outcome.request_id, quote_text(outcome.message));
}

// Follows the same phases as mutation_event, with operation_id written as id and progress text in
// place of a stage.
std::string sync_event(const SyncTaskEvent& event) {
  using E = SyncTaskEvent;
  if (const auto* started = std::get_if<E::Started>(&event.value)) {
    return fmt::format("started, id={}, kind={}", started->request.operation_id,
                       words::word(words::kSyncKind, started->request.kind));
  }
  if (const auto* progress = std::get_if<E::Progress>(&event.value)) {
    return fmt::format("progress, id={}, text={}", progress->operation_id,
                       quote_text(git::remote::sync_progress_text(progress->progress)));
  }
  const auto& result = std::get<E::Finished>(event.value).result;
  if (const auto* success = std::get_if<git::remote::SyncSuccess>(&result)) {
    return fmt::format("succeeded, id={}, kind={}", success->request.operation_id,
                       words::word(words::kSyncKind, success->request.kind));
  }
  const auto& outcome = std::get<git::remote::SyncOutcome>(result);
  // Unlike a failed mutation, this repeats the kind and adds the failure's debug text, which is
  // written unquoted.
  return fmt::format("failed, id={}, kind={}, failure={}, message={}", outcome.request.operation_id,
                     words::word(words::kSyncKind, outcome.request.kind), outcome.failure_kind.debug_text(),
                     quote_text(outcome.message));
}

// Takes the payloads derived from PlainAction, which have nothing to write. A payload that does
// not derive from it needs an overload of its own, or the visit in describe does not compile.
template <class Self>
Args args(const PlainAction<Self>&, Stashes) {
  return {};
}
Args args(const Action::Digit& a, Stashes) { return {std::to_string(a.digit)}; }
Args args(const Action::Motion& a, Stashes) { return {words::word(words::kMotion, a.kind)}; }
Args args(const Action::CycleRoute& a, Stashes) { return {words::word(words::kStep, a.step)}; }
Args args(const Action::FocusPane& a, Stashes) { return {words::word(words::kPane, a.pane)}; }
Args args(const Action::NavigatePane& a, Stashes) { return {words::word(words::kDirection, a.direction)}; }
Args args(const Action::CollapseOrExpand& a, Stashes) { return {words::word(words::kDirection, a.direction)}; }
Args args(const Action::ResizePane& a, Stashes) { return {words::word(words::kDirection, a.direction)}; }
Args args(const Action::StepDivider& a, Stashes) { return {words::word(words::kDirection, a.direction)}; }
Args args(const Action::DragDivider& a, Stashes) { return {std::to_string(a.column)}; }
// The mode comes first and the row after it, as kind and path. The kind is written beside the path
// because it is part of what identifies the row.
Args args(const Action::SelectChange& a, Stashes) {
  return {words::word(words::kSelectionMode, a.mode), words::word(words::kRowKind, a.row.kind), quote_path(a.row.path)};
}
Args args(const Action::SelectHunk& a, Stashes) {
  return {words::word(words::kSelectionMode, a.mode), std::to_string(a.hunk)};
}
Args args(const Action::SelectCommit& a, Stashes) { return {words::word(words::kExtend, a.extend), quote_text(a.commit)}; }
// The row and its file value come before the commit they belong to. SelectStashFile keeps the same
// order with the stash at the end.
Args args(const Action::SelectCommitFile& a, Stashes) {
  return {words::word(words::kRowKind, a.row.kind), quote_path(a.row.path), std::to_string(a.file_value),
          quote_text(a.commit)};
}
Args args(const Action::ToggleCommitFiles& a, Stashes) { return {quote_text(a.commit)}; }
Args args(const Action::SelectBranch& a, Stashes) { return {quote_text(a.name)}; }
Args args(const Action::SelectTag& a, Stashes) { return {quote_text(a.name)}; }
// This overload and the other two for stashes are the ones that use the list; elsewhere the
// parameter is there so that describe can call all overloads alike.
Args args(const Action::SelectStash& a, Stashes s) { return {stash_text(a.stash, s)}; }
Args args(const Action::SelectStashFile& a, Stashes s) {
  return {words::word(words::kRowKind, a.row.kind), quote_path(a.row.path), std::to_string(a.file_value),
          stash_text(a.stash, s)};
}
Args args(const Action::ToggleStashFiles& a, Stashes s) { return {stash_text(a.stash, s)}; }
Args args(const Action::SelectRemote& a, Stashes) { return {quote_text(a.name)}; }
Args args(const Action::ChooseRemote& a, Stashes) { return {quote_text(a.name)}; }
Args args(const Action::ChoosePushDestination& a, Stashes) { return {quote_text(a.remote), quote_text(a.branch)}; }
Args args(const Action::Operation& a, Stashes) { return {words::word(words::kOperationAction, a.action)}; }
Args args(const Action::Context& a, Stashes) { return {words::word(words::kContextCommand, a.command)}; }
Args args(const Action::TextInput& a, Stashes) { return {input_code(a.code)}; }
Args args(const Action::Composer& a, Stashes) {
  // Trailing zero fields are left out: Composer(submit), Composer(move, next-word).
  Args out{words::word(words::kComposerOperation, a.command.operation)};
  // A zero parameter is still written when a character follows, since dropping it would move the
  // character into its place. With parameter 0 and a character there are three arguments; with
  // both zero, the operation stands alone, even for Move.
  if (a.command.parameter != 0 || a.command.character != 0) out.push_back(composer_parameter(a.command));
  if (a.command.character != 0) out.push_back(character(a.command.character));
  return out;
}
Args args(const Action::Hunk& a, Stashes) { return {words::word(words::kStep, a.step)}; }
Args args(const Action::SearchChar& a, Stashes) { return {character(a.character)}; }
Args args(const Action::SearchStep& a, Stashes) { return {words::word(words::kStep, a.step)}; }
Args args(const Action::OpenPaneCommands& a, Stashes) {
  // kNoContextTab marks the absence of a tab, so it is tested before the table of tab words is
  // consulted.
  return {a.tab == kNoContextTab ? std::string("none") : words::word(words::kContextTab, a.tab),
          words::word(words::kPane, a.pane)};
}
Args args(const Action::RunCommand& a, Stashes) { return {std::to_string(a.command)}; }
// A missing hint is the bare word none, while a hint that is present goes through quote_text.
Args args(const Action::Hover& a, Stashes) { return {a.hint ? quote_text(*a.hint) : std::string("none")}; }
Args args(const Action::SetStatus& a, Stashes) { return {quote_text(a.text)}; }
Args args(const Action::Resize& a, Stashes) { return {std::to_string(a.width), std::to_string(a.height)}; }
Args args(const Action::Wheel& a, Stashes) {
  return {words::word(words::kPane, a.pane), words::word(words::kScrollAxis, a.axis), std::to_string(a.delta)};
}
Args args(const Action::ScrollTo& a, Stashes) {
  return {words::word(words::kPane, a.pane), words::word(words::kScrollAxis, a.axis), std::to_string(a.offset)};
}

// Writes the path, then either a failure or one word for the state, then the request id. A ready
// repository with generation 1 and three status entries reads "ready, generation=1, paths=3"
// between the two.
Args args(const Action::RepositoryLoaded& a, Stashes) {
  Args out{"path=" + quote_path(a.worktree)};
  if (!a.outcome) {
    out.push_back(failure(a.outcome.error()));
  } else if (const auto* ready = std::get_if<model::RepositoryLoad::Ready>(&a.outcome->value)) {
    out.push_back("ready");
    // A ready result may come without a context; generation and path count are then left out and
    // "ready" stands alone.
    if (ready->context) {
      out.push_back(fmt::format("generation={}", ready->context->generation.value()));
      out.push_back(fmt::format("paths={}", ready->context->status_map.size()));
    }
  } else if (std::holds_alternative<model::RepositoryLoad::Bare>(a.outcome->value)) {
    out.push_back("bare");
  } else {
    // Reached by elimination, so an alternative added to RepositoryLoad would also be written as
    // this until it has a branch.
    out.push_back("not-repository");
  }
  out.push_back(fmt::format("id={}", a.request_id));
  return out;
}
Args args(const Action::RepositoryLocated& a, Stashes) {
  return {"path=" + quote_path(a.worktree), "root=" + quote_path(a.root),
          fmt::format("generation={}", a.generation.value()), fmt::format("id={}", a.request_id)};
}
Args args(const Action::RepositoryDiscovered& a, Stashes) {
  return {"path=" + quote_path(a.worktree), "root=" + quote_path(a.root), "head=" + syntax::head_text(a.head),
          fmt::format("generation={}", a.generation.value()), fmt::format("id={}", a.request_id)};
}
// A failure replaces the page counts only. The path and the ids are written either way, so a
// failed load still shows which request it answers. The details, files, refs, remotes and diff
// overloads below follow the same rule.
Args args(const Action::HistoryPageLoaded& a, Stashes) {
  Args out{"path=" + quote_path(a.worktree)};
  if (a.outcome) {
    out.push_back(fmt::format("commits={}, offset={}, more={}", a.outcome->commits.size(), a.outcome->offset,
                              a.outcome->has_more));
  } else {
    out.push_back(failure(a.outcome.error()));
  }
  out.push_back(ids(a.context_generation, a.request_id));
  return out;
}
Args args(const Action::CommitDetailsLoaded& a, Stashes) {
  Args out{"path=" + quote_path(a.worktree), "commit=" + quote_text(a.commit)};
  // The subject alone stands for the loaded details; the commit has already been written from the
  // action, so it is there on failure too.
  out.push_back(a.outcome ? "subject=" + quote_text(a.outcome->subject) : failure(a.outcome.error()));
  out.push_back(ids(a.context_generation, a.request_id));
  return out;
}
Args args(const Action::CommitFilesLoaded& a, Stashes) {
  Args out{"path=" + quote_path(a.worktree), "commit=" + quote_text(a.commit)};
  out.push_back(a.outcome ? fmt::format("paths={}", a.outcome->paths.size()) : failure(a.outcome.error()));
  out.push_back(ids(a.context_generation, a.request_id));
  return out;
}
// The leading word comes from the action's half field, while the counts follow from which
// alternative the outcome holds. On failure that word is what tells which half was being loaded.
Args args(const Action::RefsLoaded& a, Stashes) {
  Args out{words::word(words::kRefsHalf, a.half)};
  if (!a.outcome) {
    out.push_back(failure(a.outcome.error()));
  } else if (const auto* refs = std::get_if<git::RefLists>(&*a.outcome)) {
    out.push_back(fmt::format("branches={}, tags={}", refs->branches.size(), refs->tags.size()));
  } else {
    // Read by index, so this depends on the stash list staying second in the variant.
    out.push_back(fmt::format("stashes={}", std::get<1>(*a.outcome).size()));
  }
  out.push_back("path=" + quote_path(a.worktree));
  out.push_back(ids(a.context_generation, a.request_id));
  return out;
}
Args args(const Action::RemotesLoaded& a, Stashes) {
  Args out{"path=" + quote_path(a.worktree)};
  out.push_back(a.outcome ? fmt::format("remotes={}, branches={}", a.outcome->remotes.size(),
                                        a.outcome->branches.size())
                          : failure(a.outcome.error()));
  out.push_back(ids(a.context_generation, a.request_id));
  return out;
}
Args args(const Action::DiffPrepared& a, Stashes) {
  Args out{"path=" + quote_path(a.worktree)};
  if (a.outcome) {
    // The diff, the presentation and its rows can each be missing in a successful result. A
    // missing one counts as 0, so "files=2, rows=0" can mean that nothing was prepared for
    // display.
    const auto files = a.outcome->diff ? a.outcome->diff->diff.files.size() : 0;
    const auto rows =
        a.outcome->presentation && a.outcome->presentation->rows ? a.outcome->presentation->rows->size() : 0;
    out.push_back(fmt::format("files={}, rows={}", files, rows));
  } else {
    // Written out here instead of through failure() because this error has a kind as well as a
    // message.
    out.push_back("failure=" + quote_text(a.outcome.error().message));
    out.push_back("kind=" + a.outcome.error().kind.debug_text());
  }
  out.push_back(ids(a.context_generation, a.request_id));
  return out;
}
Args args(const Action::MutationFinished& a, Stashes) { return {mutation_event(a.event)}; }
Args args(const Action::SyncFinished& a, Stashes) { return {sync_event(a.event)}; }
Args args(const Action::ConfigLoaded& a, Stashes) {
  return {"path=" + quote_path(a.repository), fmt::format("id={}", a.request_id),
          fmt::format("diagnostics={}", a.config.diagnostics.size())};
}
// A save without an error has no arguments, so describe writes the bare name.
Args args(const Action::PreviewPreferencesSaved& a, Stashes) {
  if (a.error) return {quote_text(*a.error)};
  return {};
}
Args args(const Action::PathIdentityRead& a, Stashes) {
  // On success the number of worktree entries stands in for the identities themselves.
  return {"path=" + quote_path(a.worktree),
          a.outcome ? fmt::format("entries={}", a.outcome->worktree.size()) : failure(a.outcome.error()),
          fmt::format("id={}", a.request_id)};
}

}  // namespace

// The stashes should be the list the action's keys refer to; with another list, or none, the long
// form of the key appears.
std::string describe(const Action& action, Stashes stashes) {
  const Args list = std::visit([&](const auto& payload) { return args(payload, stashes); }, action.value);
  std::string out(action_name(action.tag()));
  // Without arguments the brackets are left off. With them, a Resize payload of 80 by 24 gives the
  // name followed by "(80, 24)".
  if (list.empty()) return out;
  return fmt::format("{}({})", out, fmt::join(list, ", "));
}

}  // namespace ovix::app
