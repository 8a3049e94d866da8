// `tree [--keep] PATH...`: the tree rows of the paths (with --keep, a path that is also a folder
// keeps its file row), each with its drawing prefix.
#include <cstdio>
#include <vector>

#include "model/path_tree/build_rows.hpp"
#include "probe.hpp"
#include "status_print.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "tree [--keep] PATH...";

int run_tree(std::span<const std::string> args) {
  bool keep = !args.empty() && args[0] == "--keep";
  std::vector<std::filesystem::path> paths(args.begin() + (keep ? 1 : 0), args.end());
  if (paths.empty()) return usage(kUsage);
  auto rows = model::path_tree::build_rows(paths, keep);
  std::printf("rows=%zu\n", rows.size());
  print_rows(rows);
  return 0;
}

const Registrar reg{"tree", kUsage, &run_tree};

}  // namespace
}  // namespace ovix::probe
