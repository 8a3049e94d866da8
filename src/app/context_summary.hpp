#pragma once

// The summary at the top of the Context pane: HEAD with the staged count and readiness, or the
// operation in progress with its keys; the first unresolved conflict; the upstream.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/repository_context_state.hpp"
#include "app/row_text.hpp"
#include "git/remote/configured_upstream.hpp"

namespace ovix::app {

// The merge ref without "refs/heads/" for a local upstream (remote "."), else "{remote}/{that}".
std::string upstream_display_name(const git::remote::ConfiguredUpstream& upstream);

// The Context pane's header lines for the layout: 2 until a context is loaded, 3 with one, 5
// when some path has unmerged stage ids.
std::uint16_t context_header_lines(const RepositoryContextState& repository);

// The summary lines that follow from the repository context alone: the state's message, or the
// HEAD (or operation) line and the first conflict's two lines. Counting the staged changes and
// finding the conflict walk every path, so the application keeps these with the context.
std::vector<RowText> context_state_lines(const RepositoryContextState& repository);

// context_state_lines and context_header_lines together, with one walk to find the conflict.
struct ContextStateSummary {
  std::vector<RowText> lines;
  std::uint16_t header_lines = 2;
};
ContextStateSummary context_state_summary(const RepositoryContextState& repository);

// The last summary line: the upstream with its counts, or the hint to choose a push destination.
RowText upstream_line(const std::optional<git::remote::ConfiguredUpstream>& upstream);

// The summary lines, one RowText each; pieces without a role are drawn muted.
std::vector<RowText> context_summary_lines(const RepositoryContextState& repository,
                                           const std::optional<git::remote::ConfiguredUpstream>& upstream);

}  // namespace ovix::app
