// `read ROOT REL [--cap N]`: one guarded worktree read (cap: the hunk identity limit unless
// given). Prints the kind, the length, a digest and, up to 4096 bytes, the escaped content; or
// "error: <display text>".
#include <cstdio>
#include <filesystem>
#include <optional>

#include "digest.hpp"
#include "git/identity/worktree_read.hpp"
#include "git_options.hpp"
#include "probe.hpp"
#include "worktree_kind.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "read ROOT REL [--cap N]";
constexpr std::size_t kShownContent = 4096;

int run_read(std::span<const std::string> args) {
  std::optional<std::filesystem::path> root;
  std::optional<std::filesystem::path> rel;
  std::size_t cap = git::identity::kHunkIdentityLimit;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--cap") {
      auto n = i + 1 < args.size() ? parse_count(args[++i]) : std::nullopt;
      if (!n) return usage(kUsage);
      cap = *n;
    } else if (!root) {
      root = args[i];
    } else if (!rel) {
      rel = args[i];
    } else {
      return usage(kUsage);
    }
  }
  if (!rel) return usage(kUsage);

  auto file = git::identity::read_worktree_file(*root, *rel, cap);
  if (!file) return fail(file.error().display());
  std::printf("kind=%s\n", kind_name(file->kind));
  std::printf("len=%zu\n", file->content.size());
  std::printf("digest=%s\n", digest_hex(file->content).c_str());
  if (file->content.size() <= kShownContent) std::printf("content=%s\n", escape(file->content).c_str());
  return 0;
}

const Registrar reg{"read", kUsage, &run_read};

}  // namespace
}  // namespace ovix::probe
