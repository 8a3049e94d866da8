#include "app/repository_memo.hpp"

#include "app/changes_row.hpp"
#include "app/context_summary.hpp"
#include "model/path_tree/row_prefix.hpp"

namespace ovix::app {

std::shared_ptr<const RepositoryMemo> build_repository_memo(const RepositoryContextState& repository,
                                                            const git::PathSet& collapsed) {
  auto memo = std::make_shared<RepositoryMemo>();
  memo->repository = repository;
  memo->collapsed = collapsed;
  if (const auto* context = repository.ready()) {
    memo->tree_rows = context->tree_rows(collapsed);
    memo->tree_prefixes = model::path_tree::row_prefixes(memo->tree_rows);
    memo->widest_tree_row = measure_changes_rows(*context, memo->tree_rows, collapsed);
  }
  memo->context_lines = context_state_lines(repository);
  memo->context_header_lines = context_header_lines(repository);
  return memo;
}

}  // namespace ovix::app
