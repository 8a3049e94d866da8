/*
 * Gathers the layout and the tree rows for a frame around a single memo, which is reused while it
 * matches the snapshot and built afresh otherwise.
 */
#include "ui/frame_inputs.hpp"

#include <utility>

#include "app/app.hpp"
#include "app/layout_source.hpp"

namespace ovix::ui {

namespace {

std::shared_ptr<const TreeRows> rows_of(const std::shared_ptr<const app::RepositoryMemo>& memo) {
  return {memo, &memo->tree_rows};  // shares the memo's ownership
}

}  // namespace

app::Route shown_route(const app::AppSnapshot& snapshot) { return app::focused_route(snapshot.view); }

std::shared_ptr<const app::RepositoryMemo> repository_memo(const app::AppSnapshot& snapshot) {
  const auto& collapsed = snapshot.view.changes_pane.collapsed;
  // A missing memo and one built from another context or collapsed set are treated alike.
  if (snapshot.repository_memo && snapshot.repository_memo->built_from(snapshot.context, collapsed)) {
    return snapshot.repository_memo;
  }
  return app::build_repository_memo(snapshot.context, collapsed);
}

std::shared_ptr<const TreeRows> changes_tree_rows(const app::AppSnapshot& snapshot) {
  return rows_of(repository_memo(snapshot));
}

FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size) {
  auto memo = repository_memo(snapshot);
  // Must come before the memo is moved into the result, since the move leaves it null.
  auto rows = rows_of(memo);
  return {app::App::frame_layout(snapshot, size.width, size.height), std::move(memo), std::move(rows)};
}

}  // namespace ovix::ui
