/*
 * Turns an effect into one line of text, its name followed by its fields in brackets, in the
 * notation of the action scripts. describe() visits the effect's value, and overload resolution
 * picks the fields() function that lists that payload as ready-made strings. The name comes
 * separately from a table indexed by the effect's kind, so the order of that table is tied to the
 * order of the kinds. Small helpers write the lists, targets and optional texts that several
 * payloads share. Nothing here keeps state, so the text depends on the effect alone.
 */
#include <fmt/format.h>

#include <array>
#include <string_view>

#include "app_script/action_text.hpp"
#include "app_script/action_words.hpp"
#include "app_script/value_syntax.hpp"
#include "git/mutation/confirmation_subject.hpp"

namespace ovix::app {

namespace {

using syntax::head_text;
using syntax::quote_path;
using syntax::quote_text;
using Fields = std::vector<std::string>;

// Indexed by Effect::kind(), so a new effect needs its name at the same position as its kind.
constexpr std::array<std::string_view, Effect::kCount> kNames = {
    "Redraw",      "DiscoverRepository", "LoadHistoryPage",        "LoadCommitDetails",     "LoadCommitFiles",
    "LoadRefs",    "LoadRemotes",        "PrepareDiff",            "RunMutation",           "StartSync",
    "CancelFetch", "InteractiveSync",    "LoadConfig",             "PersistTrust",          "SavePreviewPreferences",
    "ApplyTerminalSettings", "PaneCommand", "CopyToClipboard",     "CancelDiff",            "Quit",
    "Suspend",     "ReadPathIdentity"};
// Checks the last name against its kind at compile time. A name left out shifts the later ones and
// leaves an empty entry at the end, which fails here; two names swapped further up would still
// pass.
static_assert(kNames[kind_of<Effect::ReadPathIdentity>] == "ReadPathIdentity");

constexpr std::array<std::string_view, 2> kPaneCommand = {"navigate", "resize"};

// The value is printed as fmt prints it: a number in decimal, a bool as true or false, a string as
// it stands. Text that may hold blanks or commas therefore goes through quote_text or quote_path
// first.
template <typename T>
std::string field(std::string_view key, const T& value) {
  return fmt::format("{}={}", key, value);
}

std::string path_list(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(quote_path(p));
  // An empty list prints as []. Callers that want no field at all for an empty list test for that
  // themselves.
  return fmt::format("[{}]", fmt::join(out, ", "));
}

std::string text_list(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(quote_text(t));
  return fmt::format("[{}]", fmt::join(out, ", "));
}

std::string target_text(const git::diff::DiffTarget& target) {
  using T = git::diff::DiffTarget;
  // Each case reads the variant alternative that belongs to its kind. If kind() and the stored
  // value disagreed, std::get would throw.
  switch (target.kind()) {
    case T::Kind::Worktree: return "worktree";
    case T::Kind::Index: return "index";
    case T::Kind::Commit: return "commit:" + std::get<T::Commit>(target.value).revision;
    case T::Kind::Range: {
      const auto& range = std::get<T::Range>(target.value);
      // The two ends are joined by two dots, so from a1 to b2 reads range:a1..b2.
      return fmt::format("range:{}..{}", range.from, range.to);
    }
    case T::Kind::Stash: return "stash:" + std::get<T::Stash>(target.value).key.id;
  }
  // Reached when the kind is none of the cases above; the target then prints as an empty text.
  return {};
}

// An absent value adds nothing to the list, while a present but empty text still adds its key. The
// two cases stay distinguishable in the output.
void optional_text(Fields& out, std::string_view key, const std::optional<std::string>& value) {
  if (value) out.push_back(field(key, quote_text(*value)));
}

// Shared by StartSync and InteractiveSync, so both print the same fields in the same order and
// differ in the effect name alone.
Fields sync_fields(const git::remote::SyncRequest& r) {
  Fields out{field("repository", quote_path(r.repository)), field("path", quote_path(r.worktree)),
             field("remote", quote_text(r.remote))};
  optional_text(out, "branch", r.branch);
  optional_text(out, "source", r.source_ref);
  optional_text(out, "destination", r.remote_ref);
  optional_text(out, "expected", r.expected_oid);
  out.push_back(field("head", head_text(r.head)));
  out.push_back(field("id", r.operation_id));
  out.push_back(field("generation", r.generation));
  // A flag is a bare word that is present when set and missing when not, unlike bools passed to
  // field(), which print either way.
  if (r.set_upstream) out.push_back("set-upstream");
  out.push_back(field("kind", words::word(words::kSyncKind, r.kind)));
  return out;
}

// An empty list makes describe() print the name without brackets.
Fields fields(const effects::Redraw&) { return {}; }
Fields fields(const effects::CancelDiff&) { return {}; }
Fields fields(const effects::Quit&) { return {}; }
Fields fields(const effects::Suspend&) { return {}; }
Fields fields(const effects::DiscoverRepository& e) {
  Fields out{field("path", quote_path(e.worktree)), field("id", e.request_id)};
  // The generation of the change that led to the discovery appears when there was one; other
  // discoveries end after the id.
  if (e.after_change) out.push_back(field("after-change", e.after_change->generation.value()));
  return out;
}
Fields fields(const effects::LoadHistoryPage& e) {
  return {field("path", quote_path(e.worktree)), field("root", quote_path(e.repository)),
          field("generation", e.context_generation.value()), field("id", e.request_id), field("offset", e.offset),
          field("size", e.page_size)};
}
Fields fields(const effects::LoadCommitDetails& e) {
  return {field("path", quote_path(e.worktree)), field("root", quote_path(e.repository)),
          field("commit", quote_text(e.commit)), field("generation", e.context_generation.value()),
          field("id", e.request_id)};
}
Fields fields(const effects::LoadCommitFiles& e) {
  return {field("path", quote_path(e.worktree)), field("root", quote_path(e.repository)),
          field("commit", quote_text(e.commit)), field("generation", e.context_generation.value()),
          field("id", e.request_id)};
}
Fields fields(const effects::LoadRefs& e) {
  return {field("path", quote_path(e.worktree)), field("root", quote_path(e.repository)),
          field("generation", e.context_generation.value()), field("id", e.request_id)};
}
Fields fields(const effects::LoadRemotes& e) {
  return {field("path", quote_path(e.worktree)), field("root", quote_path(e.repository)),
          field("head", head_text(e.head)), field("generation", e.context_generation.value()), field("id", e.request_id)};
}
Fields fields(const effects::PrepareDiff& e) {
  // The fields are read from the request that listed() returns. The path and the id come from the
  // effect itself.
  const PreviewRequest r = e.listed();
  Fields out{field("path", quote_path(e.worktree)), field("root", quote_path(r.worktree_root)),
             field("target", target_text(r.request.target))};
  // An empty path list is left out rather than printed as [].
  if (!r.request.paths.empty()) out.push_back(field("paths", path_list(r.request.paths)));
  out.push_back(field("context", r.request.context_lines));
  if (r.request.ignore_whitespace) out.push_back("ignore-whitespace");
  out.push_back(field("generation", r.generation.value()));
  out.push_back(field("layout", config::name_of(r.layout)));
  out.push_back(field("scope", config::name_of(r.scope)));
  out.push_back(field("id", e.request_id));
  return out;
}
Fields fields(const effects::RunMutation& e) {
  const auto& r = e.request;
  // The request's own worktree and repository are used, under the same two keys as in the loading
  // effects.
  Fields out{field("path", quote_path(r.worktree_path)), field("root", quote_path(r.repository_path))};
  if (!r.paths.empty()) out.push_back(field("paths", path_list(r.paths)));
  // Ids are joined without quotes, so hunks 3 and 5 read hunks=[3, 5].
  if (!r.hunk_ids.empty()) out.push_back(fmt::format("hunks=[{}]", fmt::join(r.hunk_ids, ", ")));
  if (!r.labels.empty()) out.push_back(field("labels", text_list(r.labels)));
  out.push_back(field("head", head_text(r.expected_head)));
  out.push_back(field("id", r.request_id));
  // The kind and its sub-kind are put into words together by describe_mutation. The result is
  // quoted so that blanks in it do not break up the field.
  out.push_back(field("kind", quote_text(git::mutation::describe_mutation(r.kind, r.sub_kind))));
  return out;
}
Fields fields(const effects::StartSync& e) { return sync_fields(e.request); }
Fields fields(const effects::InteractiveSync& e) { return sync_fields(e.request); }
Fields fields(const effects::CancelFetch& e) {
  // The effect carries a repository and no worktree, so the repository is printed under the key
  // path.
  return {field("path", quote_path(e.repository)), field("id", e.operation_id)};
}
Fields fields(const effects::LoadConfig& e) {
  return {field("path", quote_path(e.repository)), field("id", e.request_id)};
}
Fields fields(const effects::PersistTrust& e) {
  return {field("path", quote_path(e.repository)), field("id", e.request_id)};
}
Fields fields(const effects::SavePreviewPreferences& e) {
  const auto& p = e.preferences;
  return {field("layout", config::name_of(p.layout)), field("scope", config::name_of(p.scope)),
          field("whitespace", config::name_of(p.whitespace)), field("wrap", p.word_wrap)};
}
Fields fields(const effects::ApplyTerminalSettings& e) {
  const auto& s = e.settings;
  // The bindings are reduced to their number, so two settings that differ in one key but have
  // equally many bindings print alike.
  return {field("bindings", s.bindings.size()),        field("layout", config::name_of(s.preview.layout)),
          field("scope", config::name_of(s.preview.scope)), field("whitespace", config::name_of(s.preview.whitespace)),
          field("wrap", s.preview.word_wrap),          field("theme", theme::theme_name(s.theme.id)),
          field("mouse", s.mouse_capture),             field("pane-controls", s.seamless_pane_controls),
          field("color", config::name_of(s.color_mode))};
}
Fields fields(const effects::PaneCommand& e) {
  // Two bare words without keys, the command and then the direction.
  return {words::word(kPaneCommand, e.command), words::word(words::kDirection, e.direction)};
}
Fields fields(const effects::CopyToClipboard& e) { return {quote_text(e.text)}; }
Fields fields(const effects::ReadPathIdentity& e) {
  return {field("path", quote_path(e.worktree)), field("root", quote_path(e.repository)),
          field("paths", path_list(e.paths)), field("id", e.request_id)};
}

}  // namespace

std::string describe(const Effect& effect) {
  // The generic lambda is instantiated for each alternative of the variant, so a new effect
  // without a matching fields() overload fails to compile.
  const Fields list = std::visit([](const auto& payload) { return fields(payload); }, effect.value);
  const std::string_view name = kNames[effect.kind()];
  if (list.empty()) return std::string(name);
  // A fetch cancelled with id 7 prints as CancelFetch(path=..., id=7).
  return fmt::format("{}({})", name, fmt::join(list, ", "));
}

}  // namespace ovix::app
