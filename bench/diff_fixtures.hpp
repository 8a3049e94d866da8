#pragma once

// Repositories whose worktree differs from HEAD, for the benchmarks of the diff road (acquisition
// and the preparation after it): made once per process, removed at exit.

#include <filesystem>

#include "scratch_repository.hpp"

namespace ovix::bench {

// 128 files of 40 lines under src/, each with one line changed in the worktree.
inline const std::filesystem::path& small_changes_repository() {
  static const ScratchRepository repository(
      "diff-small",
      "git init -q -b main . && mkdir src && for f in $(seq 100 227); do "
      "seq -f 'line %g of a small module' 1 40 > src/m$f.txt; done && "
      "git add -A && git -c user.name=b -c user.email=b@b commit -qm files && "
      "for f in $(seq 100 227); do sed -i '20s/.*/changed line/' src/m$f.txt; done");
  return repository.path();
}

// Five text files without a language (no extension), each with 100 replaced blocks of 400 lines
// between ten kept ones: a worktree patch of about 38 MB in 500 hunks.
inline const std::filesystem::path& large_patch_repository() {
  static const ScratchRepository repository(
      "diff-large",
      "git init -q -b main . && for f in 1 2 3 4 5; do "
      "awk 'BEGIN { for (i = 0; i < 41000; i++) printf \"%08d kept or replaced text of a plain data file, "
      "nothing a grammar knows ......\\n\", i }' > data$f; done && "
      "git add -A && git -c user.name=b -c user.email=b@b commit -qm data && "
      "for f in 1 2 3 4 5; do awk '{ if (NR % 410 > 10 || NR % 410 == 0) sub(/kept/, \"CHANGED\"); print }' data$f > t && "
      "mv t data$f; done");
  return repository.path();
}

}  // namespace ovix::bench
