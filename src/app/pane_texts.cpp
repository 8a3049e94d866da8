/*
 * Builds the titles, search line and placeholder messages of the panes as plain strings, and
 * measures the widest line of such a text. Repository state selects the Changes texts, while the
 * other functions work from the values passed in. Messages separate their lines with a newline,
 * which widest_line splits on, so a width can be taken from the very text that is drawn.
 */
#include "platform/utf8.hpp"
#include "app/pane_texts.hpp"

#include <algorithm>

#include "app/display_id.hpp"
#include "app/row_text.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

using theme::StyleRole;

// The leading space belongs to the suffix, so a title without a running refresh gets no extra gap.
constexpr std::string_view kRefreshSuffix = " \u21bb";

}  // namespace

std::string search_line_text(const SearchLineState& search) {
  // The stored index counts from 0 and the display from 1, which leaves 0 free to mean that no
  // match is current. Query "fix" with index 2 of 7 matches gives "/fix  3/7", and with no current
  // match "/fix  0/7".
  const std::size_t position = search.current_match ? *search.current_match + 1 : 0;
  return "/" + std::string(search.query) + "  " + std::to_string(position) + "/" + std::to_string(search.match_count);
}

std::string changes_title(const RepositoryContextState& repository, bool refresh_running) {
  const std::string_view suffix = refresh_running ? kRefreshSuffix : std::string_view{};
  if (const auto* context = repository.ready()) {
    return " Changes \u00b7 " + head_label(context->head()) + std::string(suffix) + " ";
  }
  return " Changes" + std::string(suffix) + " ";
}

std::optional<PaneMessage> changes_message(const RepositoryContextState& repository, bool has_tree_rows) {
  using S = RepositoryContextState;
  // Each state has its own overload and there is no catch-all, so a new repository state fails to
  // compile until it gets a message. Only Ready with tree rows returns nothing.
  struct Visitor {
    bool has_tree_rows;
    std::optional<PaneMessage> operator()(const S::Discovering&) const {
      return PaneMessage{"Discovering repository\u2026", StyleRole::Info};
    }
    std::optional<PaneMessage> operator()(const S::NotRepository&) const {
      return PaneMessage{"Not inside a Git repository.\nPress r to retry.", StyleRole::Warning};
    }
    std::optional<PaneMessage> operator()(const S::Bare& bare) const {
      return PaneMessage{
          "Bare repository\n" + platform::shown_bytes(bare.repository.native()) + "\nHEAD: " + head_label(bare.head),
          StyleRole::Warning};
    }
    std::optional<PaneMessage> operator()(const S::Unavailable& u) const {
      return PaneMessage{"Repository unavailable\n" + u.failure.message + "\nPress r to retry.", StyleRole::Error};
    }
    std::optional<PaneMessage> operator()(const S::Ready&) const {
      if (has_tree_rows) return std::nullopt;
      return PaneMessage{"Working tree clean.\nPress r to refresh.", StyleRole::Success};
    }
  };
  return std::visit(Visitor{has_tree_rows}, repository.value);
}

std::string history_title(std::size_t commits, bool capped, bool page_loading) {
  // Capped wins when both flags are set, so 500 capped commits read " History · 500 commit(s) ·
  // capped " even while a page loads.
  std::string suffix = capped ? " \u00b7 capped" : page_loading ? " \u00b7 loading\u2026" : "";
  return " History \u00b7 " + std::to_string(commits) + " commit(s)" + suffix + " ";
}

PaneMessage history_page_failure(std::string_view message) {
  return {"Could not load the next page: " + std::string(message), StyleRole::Error};
}

PaneMessage history_empty() { return {"No commits yet.", StyleRole::Muted}; }

std::string context_title(ContextTab tab) {
  switch (tab) {
    case ContextTab::Branches:
      return " Branches ";
    case ContextTab::Tags:
      return " Tags ";
    case ContextTab::Remotes:
      return " Remotes ";
    case ContextTab::Stashes:
      return " Stashes ";
  }
  return " ";
}

PaneMessage context_list_failure(std::string_view message) {
  return {"Context data unavailable\n" + std::string(message), StyleRole::Error};
}

PaneMessage context_list_loading() { return {"Loading repository context\u2026", StyleRole::Info}; }

std::uint16_t widest_line(std::string_view text) {
  std::uint16_t widest = 0;
  while (true) {
    const std::size_t end = text.find('\n');
    widest = std::max(widest, text_width(text.substr(0, end)));
    // This test must come before the prefix is removed, since npos + 1 wraps to 0 and the loop
    // would never end. The last line is thus measured without needing a final newline: the
    // not-a-repository message has lines of 28 and 17 columns and gives 28.
    if (end == std::string_view::npos) return widest;
    text.remove_prefix(end + 1);
  }
}

}  // namespace ovix::app
