/*
 * Writes the app's record as lines of the form name=value, with dotted names, for scripts to
 * compare. dump_lines() first lets record_fields() and view_fields() collect the whole record in a
 * Dump as name and value pairs, then keeps the lines that the wanted prefixes select. Values
 * become text through a set of text() overloads with helpers for lists, shared parts and variants.
 * Large shared parts are reduced to a size, and stashes are named by their selector where the app
 * still lists them. The order of the add() calls is the order of the output.
 */
#include <fmt/format.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app_script/action_words.hpp"
#include "app_script/app_script.hpp"
#include "app_script/value_syntax.hpp"
#include "config/config_state.hpp"
#include "theme/theme.hpp"

namespace ovix::app_script {

namespace {

using app::syntax::quote_path;
using app::syntax::quote_text;
using Row = model::path_tree::TreeRow;

// The record's fields as (dotted name, value) in declaration order.
class Dump {
 public:
  // Keeps a reference to the app, which must outlive the Dump.
  explicit Dump(const app::App& app) : app_(app) {}

  void add(std::string name, std::string value) { lines_.emplace_back(std::move(name), std::move(value)); }
  std::vector<std::pair<std::string, std::string>>& lines() { return lines_; }

  // A key that the app still lists is written as its selector, which is easier to read. One that
  // is no longer listed falls back to key(...) with the id, so a stale reference is visible as
  // such.
  std::string stash(const git::stash::StashKey& key) const {
    for (const auto& entry : app_.stashes) {
      if (entry.key == key) return entry.selector;
    }
    return "key(" + quote_text(key.id) + ")";
  }

 private:
  const app::App& app_;
  std::vector<std::pair<std::string, std::string>> lines_;
};

std::string text(const std::string& value) { return quote_text(value); }
// Being a plain function, this wins over the arithmetic template for a bool. A string literal
// would end up here too, since a pointer converts to bool before it converts to std::string, so
// constant words are added without text().
std::string text(bool value) { return value ? "true" : "false"; }
template <typename N>
requires std::is_arithmetic_v<N> std::string text(N value) { return fmt::to_string(value); }
std::string text(const std::filesystem::path& value) { return quote_path(value); }
std::string text(const git::RepoPath& value) { return quote_path(value); }
// The kind stands before the path, so a directory and a file with the same path remain different
// in the output.
std::string text(const Row& row) {
  return fmt::format("{}({})", app::words::word(app::words::kRowKind, row.kind), quote_path(row.path));
}
// The message alone is kept; other parts of the failure do not show in the dump.
std::string text(const git::LoadFailure& failure) { return quote_text(failure.message); }
template <typename T>
std::string text(const std::optional<T>& value) {
  // The inner call picks the overload for the value's type. Overloads for standard types must be
  // declared above this template, because argument-dependent lookup does not find them in this
  // namespace later. An absent value is the bare word none, while a present text goes through
  // quote_text.
  return value ? text(*value) : "none";
}
// The items keep the order in which the range yields them, and each gives the text of one item.
// The overload below uses text() for that.
template <typename Range>
std::string list(const Range& range, auto&& each) {
  std::vector<std::string> items;
  for (const auto& item : range) items.push_back(each(item));
  return fmt::format("[{}]", fmt::join(items, ", "));
}
template <typename Range>
std::string list(const Range& range) {
  return list(range, [](const auto& item) { return text(item); });
}
template <typename T>
std::string shared(const std::shared_ptr<T>& part, std::size_t size) {
  // Gives the size in place of the contents: a part with 120 items reads shared(120). A missing
  // part reads none, which keeps it apart from an empty one, shared(0).
  return part ? fmt::format("shared({})", size) : "none";
}

std::string head_text(const git::repository::HeadState& head) {
  using H = git::repository::HeadState;
  if (const auto* branch = std::get_if<H::Branch>(&head.value)) return "branch(" + quote_text(branch->name) + ")";
  if (const auto* unborn = std::get_if<H::Unborn>(&head.value)) return "unborn(" + quote_text(unborn->name) + ")";
  // What is neither a branch nor unborn must be detached, or std::get throws. The id is cut to
  // seven characters; a shorter one is kept whole.
  return "detached(" + std::get<H::Detached>(head.value).id.substr(0, 7) + ")";
}

std::string repository_text(const app::RepositoryContextState& state) {
  using S = app::RepositoryContextState;
  if (const auto* ready = std::get_if<S::Ready>(&state.value)) {
    const auto& context = *ready->context;
    // The opening bracket is closed at the return below, because an operation may still be added:
    // ready(paths=3, head=branch("main"), operation=...) or the same without the last part.
    std::string out = fmt::format("ready(paths={}, head={}", context.status_map.size(), head_text(context.head()));
    if (const auto& operation = context.operation()) {
      out += fmt::format(", operation={}", git::repository::operation_kind_name(operation->kind));
    }
    return out + ")";
  }
  if (const auto* bare = std::get_if<S::Bare>(&state.value)) {
    return fmt::format("bare({}, head={})", quote_path(bare->repository), head_text(bare->head));
  }
  if (const auto* failed = std::get_if<S::Unavailable>(&state.value))
    return "unavailable(" + text(failed->failure) + ")";
  if (std::holds_alternative<S::NotRepository>(state.value)) return "not-repository";
  // Whatever matches none of the tests above is reported as discovering, so a new alternative
  // would also read that way until it gets its own test.
  return "discovering";
}

template <typename Slot>
std::string slot_text(const Slot& slot) {
  // Indexed by the position of the slot's active alternative. The words must follow the order of
  // the variant, and the mutation and sync slots both rely on it.
  static constexpr std::array<std::string_view, 5> kStates = {"idle", "queued", "running", "succeeded", "failed"};
  return std::string(kStates[slot.value.index()]);
}

std::string selection_text(const app::ContextSelection& selection, const Dump& dump) {
  using S = app::ContextSelection;
  if (const auto* branch = std::get_if<S::Branch>(&selection.value)) return "branch(" + quote_text(branch->name) + ")";
  if (const auto* tag = std::get_if<S::Tag>(&selection.value)) return "tag(" + quote_text(tag->name) + ")";
  if (const auto* remote = std::get_if<S::Remote>(&selection.value)) return "remote(" + quote_text(remote->name) + ")";
  if (const auto* stash = std::get_if<S::Stash>(&selection.value)) return "stash(" + dump.stash(stash->key) + ")";
  // The last alternative is taken without a test, so a new kind of selection needs its own branch
  // above this line; otherwise std::get throws.
  const auto& file = std::get<S::StashFile>(selection.value);
  return fmt::format("stash-file({}, {})", dump.stash(file.key), text(file.row));
}

// Shared by the four panes that can be searched. Their matches differ in type, so the caller
// passes the function that writes one match.
template <typename Match>
void search(Dump& dump, const std::string& prefix, const app::PaneSearch<Match>& s, auto&& match) {
  dump.add(prefix + ".current_match", text(s.current_match));
  dump.add(prefix + ".query", text(s.query));
  dump.add(prefix + ".matches", list(s.matches, match));
  dump.add(prefix + ".input_active", text(s.input_active));
}

template <typename T>
std::string overlay(const std::optional<T>& value) {
  // Tells whether the overlay is open and nothing about its contents.
  return value ? "shown" : "none";
}

void view_fields(Dump& dump, const app::ViewState& view) {
  const auto row = [](const Row& r) { return text(r); };
  const auto& changes = view.changes_pane;
  // Matches in the changes pane are tree rows, so they print with kind and path.
  search(dump, "view.changes_pane.search", changes.search, row);
  dump.add("view.changes_pane.cursor", text(changes.cursor));
  dump.add("view.changes_pane.selection.anchor", text(changes.selection.anchor));
  dump.add("view.changes_pane.selection.selected", list(changes.selection.selected));
  dump.add("view.changes_pane.selection.visual", text(changes.selection.visual));
  dump.add("view.changes_pane.collapsed", list(changes.collapsed));

  const auto& preview = view.preview_pane;
  // Matches in the preview are plain numbers.
  search(dump, "view.preview_pane.search", preview.search, [](std::size_t i) { return text(i); });
  dump.add("view.preview_pane.hunk_cursor", text(preview.hunk_cursor));
  dump.add("view.preview_pane.visual_anchor", text(preview.visual_anchor));
  dump.add("view.preview_pane.selected_hunks", list(preview.selected_hunks));
  dump.add("view.preview_pane.visual", text(preview.visual));
  dump.add("view.preview_pane.error", text(preview.error));
  // Three pointers are followed here and each may be null, so they are tested from the outside in
  // before the row count is read.
  if (preview.presentation && preview.presentation->presentation && preview.presentation->presentation->rows) {
    dump.add("view.preview_pane.presentation",
             shared(preview.presentation->presentation->rows, preview.presentation->presentation->rows->size()));
  } else {
    // A presentation without rows reads shared(0), and none is kept for no presentation at all.
    dump.add("view.preview_pane.presentation", preview.presentation ? "shared(0)" : "none");
  }
  const auto& preferences = preview.preferences;
  dump.add("view.preview_pane.preferences.layout", std::string(config::name_of(preferences.layout)));
  dump.add("view.preview_pane.preferences.scope", std::string(config::name_of(preferences.scope)));
  dump.add("view.preview_pane.preferences.whitespace", std::string(config::name_of(preferences.whitespace)));
  dump.add("view.preview_pane.preferences.word_wrap", text(preferences.word_wrap));
  dump.add("view.preview_pane.staged_side", text(preview.staged_side));
  dump.add("view.preview_pane.loading", text(preview.loading));
  static constexpr std::array<std::string_view, 3> kSources = {"changes", "history", "context"};
  dump.add("view.preview_pane.source", app::words::word(kSources, preview.source));

  const auto& history = view.history_pane;
  // Matches in the history are strings, so they print quoted.
  search(dump, "view.history_pane.search", history.search, [](const std::string& id) { return text(id); });
  dump.add("view.history_pane.file_cursor", text(history.file_cursor));
  dump.add("view.history_pane.selected_commit", text(history.selected_commit));
  dump.add("view.history_pane.expanded_commit", text(history.expanded_commit));
  dump.add("view.history_pane.range_anchor", text(history.range_anchor));
  dump.add("view.history_pane.page_failure", text(history.page_failure));
  dump.add("view.history_pane.details_failure", text(history.details_failure));
  dump.add("view.history_pane.files_failure", text(history.files_failure));
  // Details are one object and have no count. The fixed 1 makes the line read shared(1) when they
  // are loaded and none when they are not.
  dump.add("view.history_pane.details", shared(history.details, 1));
  dump.add("view.history_pane.page_loading", text(history.page_loading));
  dump.add("view.history_pane.details_loading", text(history.details_loading));
  dump.add("view.history_pane.files_loading", text(history.files_loading));

  const auto& context = view.context_pane;
  search(dump, "view.context_pane.search", context.search,
         [&](const app::ContextSelection& s) { return selection_text(s, dump); });
  dump.add("view.context_pane.file_cursor", text(context.file_cursor));
  dump.add("view.context_pane.selected_branch", text(context.selected_branch));
  dump.add("view.context_pane.selected_tag", text(context.selected_tag));
  dump.add("view.context_pane.selected_remote", text(context.selected_remote));
  // Goes through dump.stash() and not text(), so the stash is named here as it is in the matches
  // and the expanded list.
  dump.add("view.context_pane.selected_stash",
           context.selected_stash ? dump.stash(*context.selected_stash) : std::string("none"));
  dump.add("view.context_pane.refs_failure", text(context.refs_failure));
  dump.add("view.context_pane.stashes_failure", text(context.stashes_failure));
  dump.add("view.context_pane.remotes_failure", text(context.remotes_failure));
  dump.add("view.context_pane.expanded_stashes",
           list(context.expanded_stashes, [&](const git::stash::StashKey& k) { return dump.stash(k); }));
  dump.add("view.context_pane.refs_loading", text(context.refs_loading));
  dump.add("view.context_pane.stashes_loading", text(context.stashes_loading));
  dump.add("view.context_pane.remotes_loading", text(context.remotes_loading));
  dump.add("view.context_pane.tab", app::words::word(app::words::kContextTab, context.tab));

  dump.add("view.hover_hint", text(view.hover_hint));
  dump.add("view.composer", overlay(view.composer));
  // The text typed so far is printed, where the overlays around it say just shown or none. An open
  // prompt without text is therefore different from a closed one.
  dump.add("view.name_prompt", view.name_prompt ? text(view.name_prompt->text) : "none");
  dump.add("view.confirmation", overlay(view.confirmation));
  dump.add("view.remote_picker", overlay(view.remote_picker));
  dump.add("view.push_picker", overlay(view.push_picker));
  dump.add("view.status", text(view.status));
  dump.add("view.quit_refusal", text(view.quit_refusal));
  dump.add("view.palette_selected", text(view.palette_selected));
  dump.add("view.layout_generation", text(view.layout_generation));
  // One line for each pane, horizontal offset first: a pane scrolled down by 12 rows reads 0,12.
  for (std::size_t i = 0; i < app::kPaneCount; ++i) {
    const auto& offset = view.scroll_offsets.offsets[i];
    dump.add(fmt::format("view.scroll_offsets.{}", app::words::kPane[i]),
             fmt::format("{},{}", offset.horizontal, offset.vertical));
  }
  // The value counts when present is set. Otherwise none is printed, whatever number is stored.
  dump.add("view.count_prefix", view.count_prefix.present ? text(view.count_prefix.value) : "none");
  dump.add("view.master_width_override", text(view.master_width_override));
  dump.add("view.terminal_width", text(view.terminal_width));
  dump.add("view.terminal_height", text(view.terminal_height));
  dump.add("view.failure_scroll", text(view.failure_scroll));
  dump.add("view.palette_open", text(view.palette_open));
  dump.add("view.pending_g", text(view.pending_g));
  dump.add("view.focused_pane", app::words::word(app::words::kPane, view.focused_pane));
  dump.add("view.palette_pane", app::words::word(app::words::kPane, view.palette_pane));
  dump.add("view.idle_ticks", text(view.idle_ticks));
}

void record_fields(Dump& dump, const app::App& app) {
  // The view comes first, so its lines lead the output.
  view_fields(dump, app.view);
  // The generation is unwrapped with value() before it becomes text, so the optional is tested
  // here and not by the text() template.
  dump.add("remotes_generation",
           app.remotes_generation ? text(app.remotes_generation->value()) : std::string("none"));
  dump.add("worktree_path", text(app.worktree_path));
  dump.add("history.lanes", list(app.history.lanes));
  dump.add("history.entries", shared(app.history.entries, app.history.entries->size()));
  dump.add("history.loaded", text(app.history.loaded));
  dump.add("history.has_more", text(app.history.has_more));
  dump.add("history.capped", text(app.history.capped));
  // Branches are reduced to their names, as are tags and remotes below; a change in another part
  // of a branch does not show here.
  dump.add("branches", list(app.branches, [](const git::BranchRef& b) { return text(b.name); }));
  dump.add("tags", list(app.tags, [](const git::TagRef& t) { return text(t.name); }));
  dump.add("remotes.remotes", list(app.remotes.remotes, [](const auto& r) { return text(r.name); }));
  dump.add("remotes.branches", list(app.remotes.branches, [](const auto& b) { return text(b.remote_ref); }));
  dump.add("remotes.current_branch", text(app.remotes.current_branch));
  dump.add("remotes.upstream", app.remotes.upstream ? text(app.remotes.upstream->merge_ref) : "none");
  dump.add("stashes", list(app.stashes, [](const git::stash::StashEntry& s) { return s.selector; }));
  const auto& config = app.config;
  // Bindings are given as a number, so a changed key with an unchanged count leaves this line as
  // it was.
  dump.add("config.settings.bindings", text(config.settings.bindings.size()));
  dump.add("config.settings.theme", std::string(theme::theme_name(config.settings.theme.id)));
  dump.add("config.settings.color_mode", std::string(config::name_of(config.settings.color_mode)));
  dump.add("config.settings.mouse_capture", text(config.settings.mouse_capture));
  dump.add("config.settings.seamless_pane_controls", text(config.settings.seamless_pane_controls));
  // Each diagnostic becomes the line that diagnostic_line() writes, quoted so that a comma in it
  // does not look like the end of a list item.
  dump.add("config.diagnostics", list(config.diagnostics, [](const config::ConfigDiagnostic& d) {
             return text(config::diagnostic_line(d));
           }));
  dump.add("config.user_path", text(config.user_path));
  static constexpr std::array<std::string_view, 4> kStatus = {"loaded", "missing", "invalid", "unavailable"};
  static constexpr std::array<std::string_view, 4> kRepository = {"none", "applied", "untrusted", "rejected"};
  // The repository's configuration is a variant and is named by the index of its alternative,
  // while user_status below is passed to words::word. The list must keep the order of the variant.
  dump.add("config.repository_config", std::string(kRepository[config.repository_config.index()]));
  dump.add("config.user_status", app::words::word(kStatus, config.user_status));
  dump.add("mutation", slot_text(app.mutation));
  dump.add("sync", slot_text(app.sync));
  dump.add("repository", repository_text(app.repository));
  static constexpr std::array<std::string_view, 5> kPending = {"none", "mutation", "amend-composer", "sync", "trust"};
  // Says which action waits for the confirmation, again by variant index, and leaves out the
  // action's own data.
  dump.add("pending_confirmation", std::string(kPending[app.pending_confirmation.value.index()]));
  const auto kept = [&](const std::optional<app::composer::SubmittedMessage>& message) {
    // The title lines are joined with blanks and quoted as one text; the rest of the message is
    // not printed. Title lines Fix and typo give "Fix typo".
    return message ? text(fmt::format("{}", fmt::join(message->title.lines, " "))) : std::string("none");
  };
  dump.add("submitted_messages.commit", kept(app.submitted_messages.commit));
  dump.add("submitted_messages.amend", kept(app.submitted_messages.amend));
  // The size is worked out before shared() looks at the pointer, so the null case has to be
  // handled in the argument as well. The 0 never reaches the output, because a null pointer prints
  // none.
  dump.add("commit_files", shared(app.commit_files, app.commit_files ? app.commit_files->paths.size() : 0));
  dump.add("repository_request_id", text(app.repository_request_id));
  dump.add("history_request_id", text(app.history_request_id));
  dump.add("details_request_id", text(app.details_request_id));
  dump.add("files_request_id", text(app.files_request_id));
  dump.add("refs_request_id", text(app.refs_request_id));
  dump.add("remotes_request_id", text(app.remotes_request_id));
  dump.add("diff_request_id", text(app.diff_request_id));
  dump.add("next_request_id", text(app.next_request_id));
  dump.add("repository_loading", text(app.repository_loading));
  dump.add("discovered",
           app.discovered ? fmt::format("{}({}, head={}, generation={})", app.discovered->located ? "at" : "given",
                                        quote_path(app.discovered->root),
                                        app.discovered->head ? head_text(*app.discovered->head) : std::string("none"),
                                        app.discovered->generation.value())
                          : std::string("none"));
  const auto& memo = app.repository_memo;
  // The memo may be missing; its three lines then read none and keep their place in the output.
  // The size is guarded here for the same reason as that of the commit files.
  dump.add("repository_memo.tree_rows", shared(memo, memo ? memo->tree_rows.size() : 0));
  dump.add("repository_memo.widest_tree_row", memo ? text(memo->widest_tree_row) : "none");
  dump.add("repository_memo.context_header_lines", memo ? text(memo->context_header_lines) : "none");
}

bool under(std::string_view name, std::string_view prefix) {
  // A prefix has to end at a dot or at the end of the name. So history covers history.lanes but
  // not history_request_id, and view.status covers just itself. An empty prefix matches no name.
  return name.starts_with(prefix) && (name.size() == prefix.size() || name[prefix.size()] == '.');
}

}  // namespace

std::expected<std::vector<std::string>, std::string> dump_lines(const app::App& app,
                                                                std::span<const std::string> prefixes) {
  Dump dump(app);
  // The whole record is collected even when a few fields are wanted, because the check of the
  // prefixes below needs the full set of names.
  record_fields(dump, app);
  for (const auto& prefix : prefixes) {
    bool found = false;
    // Each prefix must match at least one field before any line is returned. A misspelled name
    // then gives an error and not an empty result that could pass for a field without a value.
    for (const auto& line : dump.lines()) found = found || under(line.first, prefix);
    if (!found) return std::unexpected("no field named " + prefix);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : dump.lines()) {
    // Without prefixes the whole record is wanted.
    bool wanted = prefixes.empty();
    // The outer loop runs over the fields, so the output keeps the record's order whatever the
    // order of the prefixes. A field matched by two of them, such as view and view.status, appears
    // once.
    for (const auto& prefix : prefixes) wanted = wanted || under(name, prefix);
    if (wanted) out.push_back(name + "=" + value);
  }
  return out;
}

}  // namespace ovix::app_script
