// `hunks REPO [--target T] [--ignore-whitespace] -- PATH...`: acquires the exact diff of PATH as
// the Preview does (three lines of context) and prints each file
// ("file=<path> status=<word> old=<path|-> new=<path|->") and each hunk
// ("hunk=<ordinal> <id, 16 hex digits> <@@ line>"), ordinals counting from 1 in diff order.
//
// `hunk stage|unstage|discard REPO [--target T] [--ignore-whitespace] [--hunk ORDINAL]...
// [--hunk-id HEX]... [--eligible PATH]... [--print-patch] [--between CMD] [executor options] --
// PATH...`: acquires the diff the same way (the worktree target for stage and discard, the index
// for unstage), builds the request with the hunk builders and runs it as the path subcommands do.
// T is worktree, index or commit:REV. Discard's eligible paths, unless given, are the diff's
// paths whose status entry is tracked, not conflicted and changed in the worktree.
// --print-patch adds `patch=` with the plan's bytes; --program applies to the executor only.
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "diff_print.hpp"
#include "git/diff/acquire_exact_diff.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git/status/load_status.hpp"
#include "git_options.hpp"
#include "mutation_print.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

using git::diff::DiffTarget;
using git::mutation::MutationRequest;

constexpr const char* kHunksUsage =
    "hunks REPO [--target worktree|index|commit:REV] [--ignore-whitespace] -- PATH...";
constexpr const char* kHunkUsage =
    "hunk stage|unstage|discard REPO [--target worktree|index|commit:REV] [--ignore-whitespace] "
    "[--hunk ORDINAL]... [--hunk-id HEX]... [--eligible PATH]... [--print-patch] [--between CMD] [--program P] "
    "[--timeout-ms N] [--cancel-after-ms N] [--stderr-limit N] -- PATH...";

std::optional<DiffTarget> parse_target(std::string_view word) {
  if (word == "worktree") return DiffTarget{DiffTarget::Worktree{}};
  if (word == "index") return DiffTarget{DiffTarget::Index{}};
  if (word.starts_with("commit:") && word.size() > 7) return DiffTarget{DiffTarget::Commit{std::string(word.substr(7))}};
  return std::nullopt;
}

std::optional<std::uint64_t> parse_hex(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Nothing after printing "error: ..." when the acquisition failed.
std::optional<git::diff::ExactDiff> acquire(const std::filesystem::path& root, const git::diff::DiffRequest& request) {
  platform::CancelToken cancel;
  auto diff = git::diff::acquire_exact_diff(root, request, git::diff::diff_job_settings(), cancel);
  if (!diff) {
    fail(diff.error().display());
    return std::nullopt;
  }
  return std::move(*diff);
}

std::string path_text(const std::optional<std::filesystem::path>& path) {
  return path ? escape_field(path->native()) : "-";
}

int run_hunks(std::span<const std::string> args) {
  std::optional<std::string> repo;
  git::diff::DiffRequest request{{}, {DiffTarget::Worktree{}}, 3, false};
  std::size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--target" && i + 1 < args.size()) {
      auto target = parse_target(args[++i]);
      if (!target) return usage(kHunksUsage);
      request.target = std::move(*target);
    } else if (args[i] == "--ignore-whitespace") {
      request.ignore_whitespace = true;
    } else if (!repo && !args[i].starts_with("--")) {
      repo = args[i];
    } else {
      return usage(kHunksUsage);
    }
  }
  if (!repo || i == args.size()) return usage(kHunksUsage);
  for (++i; i < args.size(); ++i) request.paths.emplace_back(args[i]);

  auto context = load_planning_context(*repo);
  if (!context) return 1;
  auto diff = acquire(context->repository_path, request);
  if (!diff) return 1;
  std::size_t ordinal = 0;
  for (const auto& file : diff->files) {
    const auto& path = file.new_path ? file.new_path : file.old_path;
    std::printf("file=%s status=%s old=%s new=%s\n", path_text(path).c_str(),
                std::string(git::diff::status_word(file.status)).c_str(), path_text(file.old_path).c_str(),
                path_text(file.new_path).c_str());
    for (const auto& hunk : file.hunks) {
      std::printf("hunk=%zu %016llx %s\n", ++ordinal, static_cast<unsigned long long>(hunk.id),
                  escape(hunk.header).c_str());
    }
  }
  return 0;
}

struct HunkArgs {
  GitOptions options;
  std::string repo;
  git::diff::DiffRequest request;
  std::vector<std::uint64_t> ordinals;
  std::vector<std::uint64_t> ids;
  std::optional<std::vector<std::filesystem::path>> eligible;
  std::optional<std::string> between;
  bool print_patch = false;
};

std::optional<HunkArgs> parse_hunk_args(std::span<const std::string> args, DiffTarget target) {
  HunkArgs parsed;
  parsed.options.settings = git::mutation::mutation_settings();
  parsed.request = git::diff::DiffRequest{{}, std::move(target), 3, false};
  bool have_repo = false;
  std::size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    const OptionParse shared = parse_git_option(args, i, parsed.options);
    if (shared == OptionParse::Invalid) return std::nullopt;
    if (shared == OptionParse::Taken) continue;
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--target" && has_value) {
      auto chosen = parse_target(args[++i]);
      if (!chosen) return std::nullopt;
      parsed.request.target = std::move(*chosen);
    } else if (a == "--ignore-whitespace") {
      parsed.request.ignore_whitespace = true;
    } else if (a == "--hunk" && has_value) {
      auto ordinal = parse_count(args[++i]);
      if (!ordinal || *ordinal == 0) return std::nullopt;
      parsed.ordinals.push_back(*ordinal);
    } else if (a == "--hunk-id" && has_value) {
      auto id = parse_hex(args[++i]);
      if (!id) return std::nullopt;
      parsed.ids.push_back(*id);
    } else if (a == "--eligible" && has_value) {
      if (!parsed.eligible) parsed.eligible.emplace();
      parsed.eligible->emplace_back(args[++i]);
    } else if (a == "--print-patch") {
      parsed.print_patch = true;
    } else if (a == "--between" && has_value) {
      parsed.between = args[++i];
    } else if (a == "--stderr-limit" && has_value) {
      auto limit = parse_count(args[++i]);
      if (!limit) return std::nullopt;
      parsed.options.settings.stderr_limit = static_cast<std::size_t>(*limit);
    } else if (!have_repo && !a.starts_with("--")) {
      parsed.repo = a;
      have_repo = true;
    } else {
      return std::nullopt;
    }
  }
  if (!have_repo || i == args.size()) return std::nullopt;
  for (++i; i < args.size(); ++i) parsed.request.paths.emplace_back(args[i]);
  return parsed;
}

// The diff's paths whose status entry, found by its exact path, is tracked, not conflicted and
// changed in the worktree, as the Preview's discard finds them.
std::optional<std::vector<std::filesystem::path>> eligible_paths(const std::filesystem::path& root,
                                                                 const git::diff::DiffRequest& request) {
  platform::CancelToken cancel;
  auto status = git::status::load_status(git::diff::diff_job_settings(), cancel, root);
  if (!status) {
    fail("status could not be read");
    return std::nullopt;
  }
  std::vector<std::filesystem::path> eligible;
  for (const auto& path : request.paths) {
    auto entry = status->find(path.native());
    if (entry == status->end()) continue;
    const auto& e = entry->second;
    // An untracked entry has neither an index side nor an index object.
    const bool tracked = e.index_code || e.index_id;
    if (tracked && !e.is_conflicted() && e.worktree_code) eligible.push_back(path);
  }
  return eligible;
}

int run_hunk(std::span<const std::string> args) {
  if (args.empty()) return usage(kHunkUsage);
  const std::string& verb = args[0];
  const bool discard = verb == "discard";
  if (verb != "stage" && verb != "unstage" && !discard) return usage(kHunkUsage);
  auto parsed = parse_hunk_args(args.subspan(1), verb == "unstage" ? DiffTarget{DiffTarget::Index{}}
                                                                   : DiffTarget{DiffTarget::Worktree{}});
  if (!parsed) return usage(kHunkUsage);

  auto context = load_planning_context(parsed->repo);
  if (!context) return 1;
  auto diff = acquire(context->repository_path, parsed->request);
  if (!diff) return 1;
  std::vector<std::uint64_t> ids = parsed->ids;
  std::vector<std::uint64_t> diff_order;
  for (const auto& file : diff->files) {
    for (const auto& hunk : file.hunks) diff_order.push_back(hunk.id);
  }
  for (auto ordinal : parsed->ordinals) {
    if (ordinal > diff_order.size()) return fail(fmt::format("no hunk {}", ordinal));
    ids.push_back(diff_order[ordinal - 1]);
  }

  std::optional<std::vector<std::filesystem::path>> eligible;
  if (discard) {
    eligible = parsed->eligible ? parsed->eligible : eligible_paths(context->repository_path, diff->request);
    if (!eligible) return 1;
  }
  // The verb only chose the default target; the builder chooses the kind from the diff's target.
  auto request = discard ? MutationRequest::discard_hunks(context->worktree_path, context->repository_path,
                                                          context->head, *diff, ids, 1, *eligible)
                         : MutationRequest::stage_or_unstage_hunks(context->worktree_path, context->repository_path,
                                                                   context->head, *diff, ids, 1);
  if (!request) return print_refusal(request.error());
  if (parsed->between && !run_between(context->repository_path, *parsed->between)) return 1;
  return run_and_print(*request, parsed->options, parsed->print_patch);
}

const Registrar hunks_reg{"hunks", kHunksUsage, &run_hunks};
const Registrar hunk_reg{"hunk", kHunkUsage, &run_hunk};

}  // namespace
}  // namespace ovix::probe
