#pragma once

// Repositories whose worktree differs from HEAD, for the benchmarks of the diff road (acquisition
// and the preparation after it): made once per process, removed at exit.

#include <filesystem>
#include <string>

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

// 10,000 one-line files under big/, each modified in the worktree, beside 100 untracked ones.
inline const std::filesystem::path& modified_folder_repository() {
  static const ScratchRepository repository(
      "diff-folder",
      "git init -q -b main . && mkdir big && for f in $(seq 10000 19999); do echo $f > big/f$f; done && "
      "git add -A && git -c user.name=b -c user.email=b@b commit -qm files && "
      "for f in $(seq 10000 19999); do echo changed >> big/f$f; done && "
      "for f in $(seq 100); do echo u > big/u$f; done");
  return repository.path();
}

// An index of 100,000 entries with nothing of them in the worktree (Git's diff of a folder
// elsewhere never looks at them), and new/ holding 1,000 untracked one-line files.
inline const std::filesystem::path& untracked_folder_repository() {
  static const ScratchRepository repository(
      "diff-untracked-folder",
      "git init -q -b main . && blob=$(echo x | git hash-object -w --stdin) && "
      "awk -v b=$blob 'BEGIN { for (i = 0; i < 100000; i++) printf \"100644 %s\\td%03d/f%06d\\n\", b, i / 1000, i }' | "
      "git update-index --index-info && mkdir new && for f in $(seq 10000 10999); do echo $f > new/n$f; done");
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

// The script of a repository with widget.cpp: 10,000 lines of C++ with `changed` of them, spread
// evenly, edited in the worktree.
inline std::string cpp_source_script(int changed) {
  const int every = 10000 / changed;
  return "git init -q -b main . && awk 'BEGIN { for (i = 0; i < 10000; i++) { k = i % 4; "
         "if (k == 0) printf \"// comment %d\\n\", i; "
         "else if (k == 1) printf \"int value_%d = %d;\\n\", i, i; "
         "else if (k == 2) printf \"std::string text_%d = \\\"line %d\\\";\\n\", i, i; "
         "else printf \"void f_%d() { if (value_%d > 0) { return; } }\\n\", i, i } }' > widget.cpp && "
         "git add -A && git -c user.name=b -c user.email=b@b commit -qm source && "
         "awk '{ if ((NR - 1) % " +
         std::to_string(every) + " == " + std::to_string(every / 2) +
         ") print $0 \" // edited\"; else print }' widget.cpp > t && mv t widget.cpp";
}

inline const std::filesystem::path& cpp_one_changed_line_repository() {
  static const ScratchRepository repository("diff-cpp-1", cpp_source_script(1));
  return repository.path();
}

inline const std::filesystem::path& cpp_500_changed_lines_repository() {
  static const ScratchRepository repository("diff-cpp-500", cpp_source_script(500));
  return repository.path();
}

// Four text files of 1 MiB each (18,396 lines of 57 bytes), eight lines of each changed in the
// worktree: one diff holds four files with two 1 MiB sides each.
inline const std::filesystem::path& large_sides_repository() {
  static const ScratchRepository repository(
      "diff-sides",
      "git init -q -b main . && for f in 1 2 3 4; do "
      "awk 'BEGIN { for (i = 0; i < 18396; i++) printf \"%08d plain record of a data file, kept as it is ....\\n\", i }' "
      "> side$f; done && git add -A && git -c user.name=b -c user.email=b@b commit -qm data && "
      "for f in 1 2 3 4; do awk '{ if (NR % 2300 == 1) sub(/kept/, \"EDIT\"); print }' side$f > t && mv t side$f; done");
  return repository.path();
}

}  // namespace ovix::bench
