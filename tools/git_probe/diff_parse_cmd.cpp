// `diff-parse [--cut] [--ws] [--raw]`: parses a patch from standard input as the working-tree
// diff of the whole repository with three lines of context (`--ws`: whitespace ignored; `--cut`:
// the output was cut at its limit) and prints every file, hunk and line, then "dropped=0|1"; or
// "error: <display text>".
#include <cstdio>
#include <iostream>
#include <iterator>

#include "diff_print.hpp"
#include "git/diff/patch_parser.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "diff-parse [--cut] [--ws] [--raw] < PATCH";

int run_diff_parse(std::span<const std::string> args) {
  bool cut = false;
  bool raw = false;
  git::diff::DiffRequest request{{}, {git::diff::DiffTarget::Worktree{}}, 3, false};
  for (const auto& a : args) {
    if (a == "--cut") {
      cut = true;
    } else if (a == "--ws") {
      request.ignore_whitespace = true;
    } else if (a == "--raw") {
      raw = true;
    } else {
      return usage(kUsage);
    }
  }
  std::cin >> std::noskipws;
  const std::string input(std::istreambuf_iterator<char>(std::cin), {});
  auto parsed = git::diff::parse_patch(input, cut, request);
  if (!parsed) return fail(git::diff::display(parsed.error()));
  for (const auto& file : parsed->files) print_file(file, false, raw);
  std::printf("dropped=%d\n", parsed->dropped ? 1 : 0);
  return 0;
}

const Registrar reg{"diff-parse", kUsage, &run_diff_parse};

}  // namespace
}  // namespace ovix::probe
