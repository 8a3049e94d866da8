/*
 * Turns the selection of the pane that feeds the Preview into styled text lines.
 * preview_detail_lines chooses history_lines or context_lines by the preview source, and both look
 * the selected identity up in the snapshot's current lists and append to one Lines collector,
 * whose content is then moved out. A lookup that finds nothing returns before the first line is
 * added, so the result is empty rather than partial. The snapshot is only read.
 */
#include "ui/preview_details.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/display_id.hpp"
#include "git/ref_name.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"
#include "theme/role_style.hpp"

namespace ovix::ui {

namespace {

using app::ContextSelection;
using theme::StyleRole;

// Collects lines in the order they are added. It holds the theme by reference, so the theme must
// outlive it.
class Lines {
 public:
  explicit Lines(const theme::Theme& theme) : theme_(theme) {}

  void add(std::string text, std::optional<StyleRole> role = std::nullopt) {
    // Without a role the span keeps a default style instead of one from the theme;
    // render_detail_pane sets Text on the paragraph that holds these lines.
    tui::Style style;
    if (role) style = theme::role_style(theme_, *role);
    out_.push_back(tui::Line{{{std::move(text), style}}, {}});
  }
  // "{short id} " in Hash, then `subject` in Subject.
  void commit_head(std::string_view id, std::string subject) {
    out_.push_back(tui::Line{{{std::string(app::short_id(id)) + " ", theme::role_style(theme_, StyleRole::Hash)},
                              {std::move(subject), theme::role_style(theme_, StyleRole::Subject)}},
                             {}});
  }
  // Moves the collected lines out, so it belongs after the last add.
  std::vector<tui::Line> take() { return std::move(out_); }

 private:
  const theme::Theme& theme_;
  std::vector<tui::Line> out_;
};

std::string joined_short_ids(const std::vector<std::string>& ids) {
  // A commit without parents reads "root"; a merge gives its parents' short ids parted by single
  // spaces.
  if (ids.empty()) return "root";
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += ' ';
    out += app::short_id(id);
  }
  return out;
}

// Adds one of three forms: a range, a commit with its loaded details, or a short version made from
// the list entry alone.
void history_lines(const app::AppSnapshot& snapshot, Lines& lines) {
  const auto& pane = snapshot.view.history_pane;
  if (!pane.selected_commit) return;
  const std::string& id = *pane.selected_commit;
  const auto& entries = *snapshot.history.entries;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->commit->id == id; });
  // This test comes before the range and the details, so a commit that has left the list shows
  // nothing even if its details are still held.
  if (found == entries.end()) return;
  const git::history::Commit& commit = *(*found)->commit;
  // An anchor on the selected commit itself spans no range and is shown as a single commit.
  if (pane.range_anchor && *pane.range_anchor != id) {
    lines.add("Range " + std::string(app::short_id(*pane.range_anchor)) + ".." + std::string(app::short_id(id)),
              StyleRole::FocusBorder);
    // The line above has the short ids; this one gives both in full.
    lines.add(*pane.range_anchor + " \u2192 " + id);
    return;
  }
  // The ids are compared because the held details may belong to another commit than the selected
  // one. On a mismatch the list entry's data is used below.
  if (pane.details && pane.details->id == id) {
    const auto& d = *pane.details;
    lines.commit_head(id, d.subject);
    lines.add("Author " + d.author_name + " <" + d.author_email + "> \u00b7 " + d.author_date, StyleRole::Secondary);
    lines.add("Parents " + joined_short_ids(d.parents) + " \u00b7 Committer " + d.committer_name + " <" +
                  d.committer_email + "> \u00b7 " + d.committer_date,
              StyleRole::Secondary);
    std::string_view body = d.body;
    // Splits the body at newlines and keeps blank lines inside it: "a\n\nb" gives "a", "" and "b".
    // A newline at the very end adds no extra line, since nothing remains after it, and a last
    // line without one ends the loop through the break.
    while (!body.empty()) {
      const auto end = body.find('\n');
      lines.add(std::string(body.substr(0, end)));
      if (end == std::string_view::npos) break;
      body.remove_prefix(end + 1);
    }
    return;
  }
  std::string suffix;
  // Loading is tested first, so a retry in progress hides an earlier failure.
  if (pane.details_loading) {
    suffix = " \u00b7 loading details\u2026";
  } else if (pane.details_failure) {
    suffix = " \u00b7 details unavailable";
  }
  lines.commit_head(id, commit.subject + suffix);
  lines.add("Author " + commit.author_name + " \u00b7 " + commit.author_date, StyleRole::Secondary);
}

void stash_line(const git::stash::StashEntry& stash, Lines& lines) {
  lines.add(stash.selector + " " + std::string(app::short_id(stash.key.id)) + " \u00b7 " + stash.subject,
            StyleRole::FocusBorder);
}

void context_lines(const app::AppSnapshot& snapshot, Lines& lines) {
  const auto selected = app::App::selection_identity(snapshot.view.context_pane);
  if (!selected) return;
  // Returns a pointer into the searched list, or nullptr when nothing matches. The list must
  // therefore stay alive and unchanged while the pointer is used.
  const auto find = [](const auto& list, auto pred) {
    const auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
  };
  const auto stash_of = [&](const git::stash::StashKey& key) {
    return find(snapshot.stashes, [&](const auto& s) { return s.key == key; });
  };
  // The branch is chosen at compile time from the type of the selected alternative. The last else
  // takes whatever type is not named before it and reads both key and row, so a new alternative
  // without those members needs a branch of its own.
  std::visit(
      [&](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, ContextSelection::Branch>) {
          // Branches and tags are matched by full name and remotes by key, while the text shows
          // the name field.
          const auto* b = find(snapshot.branches, [&](const auto& x) { return x.full_name == item.name; });
          if (b == nullptr) return;
          lines.add(
              (b->is_head ? "* " : "") + git::shown_ref_name(b->name) + " \u00b7 " + std::string(app::short_id(b->id)),
              StyleRole::FocusBorder);
          lines.add("Upstream " + git::shown_ref_name(b->upstream.value_or("none")) + " \u00b7 ahead " +
                    std::to_string(b->ahead) + " behind " + std::to_string(b->behind));
        } else if constexpr (std::is_same_v<T, ContextSelection::Tag>) {
          const auto* t = find(snapshot.tags, [&](const auto& x) { return x.full_name == item.name; });
          if (t == nullptr) return;
          lines.add("tag " + git::shown_ref_name(t->name), StyleRole::FocusBorder);
          lines.add("Object " + t->id + " \u00b7 target " + t->target);
        } else if constexpr (std::is_same_v<T, ContextSelection::Remote>) {
          const auto* r = find(snapshot.remotes, [&](const auto& x) { return x.key == item.name; });
          if (r == nullptr) return;
          lines.add("remote " + git::shown_ref_name(r->name), StyleRole::FocusBorder);
          for (const auto& url : r->fetch_urls) lines.add("Fetch " + url);
          // The second space after "Push" lines its URLs up with those after "Fetch ".
          for (const auto& url : r->push_urls) lines.add("Push  " + url);
          lines.add("Known current-branch tip " + r->current_branch_oid.value_or("not fetched"));
          lines.add("Enter/f fetches this explicit remote.");
        } else if constexpr (std::is_same_v<T, ContextSelection::Stash>) {
          const auto* s = stash_of(item.key);
          if (s == nullptr) return;
          stash_line(*s, lines);
          lines.add("Created " + s->date + " \u00b7 base " + s->first_parent.value_or("unknown"));
        } else {
          const auto* s = stash_of(item.key);
          if (s == nullptr) return;
          stash_line(*s, lines);
          const bool folder = item.row.kind == model::path_tree::RowKind::Folder;
          lines.add(std::string(folder ? "Folder " : "File ") + platform::shown_bytes(item.row.path.native()));
        }
      },
      selected->value);
}

}  // namespace

std::vector<tui::Line> preview_detail_lines(const app::AppSnapshot& snapshot, const theme::Theme& theme) {
  Lines lines(theme);
  switch (snapshot.view.preview_pane.source) {
    case app::PreviewSource::Changes: break;
    case app::PreviewSource::History: history_lines(snapshot, lines); break;
    case app::PreviewSource::Context: context_lines(snapshot, lines); break;
  }
  return lines.take();
}

}  // namespace ovix::ui
