/*
 * Produces the text lines at the top of the Context pane and the header height that goes with
 * them. context_state_summary turns the repository state into a message, or into a HEAD or
 * operation line plus the first conflict, and works out the height from the same walk.
 * context_header_lines finds the conflict for itself but takes its number from the same helper, so
 * the two agree. The upstream arrives separately, and context_summary_lines adds its line last.
 */
#include "platform/utf8.hpp"
#include "app/context_summary.hpp"

#include <string_view>

#include "app/display_id.hpp"
#include "git/ref_name.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

using git::repository::OperationAction;
using theme::StyleRole;

constexpr std::string_view kHeadsPrefix = "refs/heads/";

// Removes the prefix only at the front; another ref, such as refs/tags/v1, comes back whole. The
// result views the caller's text, which must outlive it.
std::string_view without_heads_prefix(std::string_view ref) {
  if (ref.starts_with(kHeadsPrefix)) ref.remove_prefix(kHeadsPrefix.size());
  return ref;
}

std::string readiness_text(const std::optional<model::CommitBlocker>& blocker, std::string_view ready) {
  return std::string(blocker ? model::commit_blocker_label(*blocker) : ready);
}

RowText head_line(const model::RepositoryContext& context) {
  // One walk of the status map for both the count and the readiness.
  const auto staged = context.staged_changes();
  const auto readiness = model::commit_readiness(staged, context.discovery.operation, context.discovery.head);
  // On main with two staged changes and no blocker this reads "HEAD main · staged 2 · c commit
  // ready · A amend (confirm)". A blocker's label replaces the wording after its own key.
  return {{"HEAD " + head_label(context.head()) + " \u00b7 staged " + std::to_string(staged.changes.size()) +
               " \u00b7 c " + readiness_text(readiness.commit, "commit ready") + " \u00b7 A " +
               readiness_text(readiness.amend, "amend (confirm)"),
           {},
           {}}};
}

RowText operation_line(const git::repository::OperationState& operation) {
  std::string text = std::string(git::repository::operation_kind_name(operation.kind)) + " in progress \u00b7 ";
  bool first = true;
  // Adds a key only when the operation allows its action, with a separator only between keys:
  // abort and skip alone give "X abort · S skip".
  auto hint = [&](OperationAction action, std::string_view label) {
    if (!operation.allows(action)) return;
    if (!first) text += " \u00b7 ";
    text += label;
    first = false;
  };
  hint(OperationAction::Continue, "C continue");
  hint(OperationAction::Abort, "X abort");
  hint(OperationAction::Skip, "S skip");
  return {{std::move(text), StyleRole::Warning, {}}};
}

// An unknown count shows as "?" so that it is not taken for zero.
std::string count_text(const std::optional<std::uint32_t>& count) {
  return count ? std::to_string(*count) : std::string("?");
}

}  // namespace

RowText upstream_line(const std::optional<git::remote::ConfiguredUpstream>& upstream) {
  if (!upstream) {
    return {{"No upstream", StyleRole::Warning, {}}, {"  \u00b7 P chooses push destination", StyleRole::Muted, {}}};
  }
  RowText out{{"Upstream ", StyleRole::Muted, {}}, {upstream_display_name(*upstream), StyleRole::Info, {}}};
  // An empty optional does not equal 0, so an unknown count is never reported as synced: 0 ahead
  // with behind unknown shows 0 and "?".
  if (upstream->ahead == 0u && upstream->behind == 0u) {
    out.push_back({"  \u2713 synced", StyleRole::Success, {}});
  } else {
    out.push_back({"  \u2191" + count_text(upstream->ahead), StyleRole::Success, {}});
    out.push_back({"  \u2193" + count_text(upstream->behind), StyleRole::Error, {}});
  }
  // An id shorter than seven characters is shown as "missing", just like an absent one.
  const auto& oid = upstream->tracking_oid;
  out.push_back({"  \u00b7 " + (oid && has_short_id(*oid) ? std::string(short_id(*oid)) : std::string("missing")),
                 StyleRole::Secondary,
                 {}});
  return out;
}

std::string upstream_display_name(const git::remote::ConfiguredUpstream& upstream) {
  const std::string_view branch = without_heads_prefix(upstream.merge_ref);
  // In Git a remote of "." means the upstream is a branch of this same repository. So
  // refs/heads/main shows as "main" there, and as "origin/main" for the remote origin.
  if (upstream.remote == ".") return git::shown_ref_name(branch);
  return git::shown_ref_name(upstream.remote + "/" + std::string(branch));
}

namespace {

// The first status entry, in path order, that carries unmerged stage ids. Scans the status map:
// callers keep the answer with the context rather than asking every frame.
const git::status::StatusMap::value_type* first_unmerged(const model::RepositoryContext& context) {
  for (const auto& item : context.status_map) {
    // The pointer leads into the context's own map, so it must not outlive the context or a change
    // to that map.
    if (item.second.stages) return &item;
  }
  return nullptr;
}

// A loaded context has the HEAD line and the upstream line, and the conflict's two lines when
// there is one.
std::uint16_t ready_header_lines(const git::status::StatusMap::value_type* unmerged) {
  // The two extra lines are the conflict's path and its editor hint, pushed in
  // context_state_summary; a line added there has to be counted here.
  return unmerged != nullptr ? 5 : 3;
}

}  // namespace

std::uint16_t context_header_lines(const RepositoryContextState& repository) {
  const auto* context = repository.ready();
  // Must equal the default of ContextStateSummary::header_lines, which context_state_summary
  // leaves in place in the same case.
  if (context == nullptr) return 2;
  return ready_header_lines(first_unmerged(*context));
}

std::vector<RowText> context_state_lines(const RepositoryContextState& repository) {
  return context_state_summary(repository).lines;
}

ContextStateSummary context_state_summary(const RepositoryContextState& repository) {
  using S = RepositoryContextState;
  ContextStateSummary summary;
  auto& lines = summary.lines;
  if (std::holds_alternative<S::Discovering>(repository.value)) {
    lines.push_back({{"Loading repository context\u2026", {}, {}}});
  } else if (std::holds_alternative<S::NotRepository>(repository.value)) {
    lines.push_back({{"No repository context.", {}, {}}});
  } else if (std::holds_alternative<S::Bare>(repository.value)) {
    lines.push_back({{"Local operations require a worktree.", {}, {}}});
  } else if (const auto* unavailable = std::get_if<S::Unavailable>(&repository.value)) {
    lines.push_back({{unavailable->failure.message, StyleRole::Error, {}}});
  }
  const auto* context = repository.ready();
  // Without a ready context the message above, if there is one, is the whole result.
  if (context == nullptr) return summary;

  // An operation replaces the HEAD line instead of adding to it, so the header height does not
  // depend on it.
  lines.push_back(context->operation() ? operation_line(*context->operation()) : head_line(*context));
  const auto* unmerged = first_unmerged(*context);
  summary.header_lines = ready_header_lines(unmerged);
  if (unmerged != nullptr) {
    // The stages can be dereferenced because first_unmerged returns only entries that have them.
    lines.push_back(
        {{platform::shown_bytes(unmerged->first.native()) + " \u00b7 " + stage_ids_text(*unmerged->second.stages),
          {},
          {}}});
    lines.push_back({{"external editor \u2192 s stage \u2192 continue", StyleRole::Error, {}}});
  }
  return summary;
}

std::vector<RowText> context_summary_lines(const RepositoryContextState& repository,
                                           const std::optional<git::remote::ConfiguredUpstream>& upstream) {
  std::vector<RowText> lines = context_state_lines(repository);
  // Added in every state, so "No upstream" can also follow a loading or error message.
  lines.push_back(upstream_line(upstream));
  return lines;
}

}  // namespace ovix::app
