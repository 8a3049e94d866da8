#pragma once

// The fixed texts of the panes: titles, the messages shown instead of a list, and the search
// line. Drawn by the renderers and measured for the natural master width.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/pane.hpp"
#include "app/repository_context_state.hpp"
#include "theme/style_role.hpp"

namespace ovix::app {

// A paragraph drawn over a pane's inside in one role; lines are separated by '\n'.
struct PaneMessage {
  std::string text;
  theme::StyleRole role = theme::StyleRole::Text;
  friend bool operator==(const PaneMessage&, const PaneMessage&) = default;
};

// The search line of a pane: shown while its input is active or its query is not empty.
struct SearchLineState {
  std::string_view query;
  std::optional<std::size_t> current_match;
  std::size_t match_count = 0;
  bool input_active = false;

  bool shown() const { return input_active || !query.empty(); }
};

// "/{query}  {position}/{count}", the position counting from 1, or 0 without a current match.
std::string search_line_text(const SearchLineState& search);

// " Changes · {HEAD}{↻} " when Ready, else " Changes{↻} ".
std::string changes_title(const RepositoryContextState& repository, bool refresh_running);
// What the Changes pane shows instead of its tree; nothing when Ready with tree rows.
std::optional<PaneMessage> changes_message(const RepositoryContextState& repository, bool has_tree_rows);

// " History · {n} commit(s){ · capped | · loading…} ".
std::string history_title(std::size_t commits, bool capped, bool page_loading);
PaneMessage history_page_failure(std::string_view message);
PaneMessage history_empty();

// " Branches ", " Tags ", " Remotes ", " Stashes ".
std::string context_title(ContextTab tab);
PaneMessage context_list_failure(std::string_view message);
PaneMessage context_list_loading();

// The widest line of `text` ('\n'-separated), at most 65535.
std::uint16_t widest_line(std::string_view text);

}  // namespace ovix::app
