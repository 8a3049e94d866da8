// `stage|unstage|discard|clean REPO [--between CMD] [--program P] [--timeout-ms N]
// [--cancel-after-ms N] [--stderr-limit N] -- PATH...`: plans a path mutation on REPO as the
// application would (loaded as `context` loads it) and runs it with the mutation task's settings.
// A discard or clean takes its paths' identity while planning, as the confirmation does.
// --between runs `/bin/sh -c CMD` in the worktree after planning, so a reviewer can change the
// repository under a planned request; --program applies to the executor only, so a recording fake
// Git sees exactly its commands.
#include <optional>
#include <string>
#include <vector>

#include "git/identity/index_identity.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git_options.hpp"
#include "mutation_print.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

using git::mutation::MutationKind;

constexpr const char* kOptions =
    " REPO [--between CMD] [--program P] [--timeout-ms N] [--cancel-after-ms N] [--stderr-limit N] -- PATH...";

int run_path_kind(std::string_view name, MutationKind kind, std::span<const std::string> args) {
  const std::string usage_line = std::string(name) + kOptions;
  GitOptions options;
  options.settings = git::mutation::mutation_settings();
  std::optional<std::string> repo;
  std::optional<std::string> between;
  std::vector<std::filesystem::path> paths;
  std::size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    OptionParse parsed = parse_mutation_option(args, i, options, between);
    if (parsed == OptionParse::Invalid) return usage(usage_line);
    if (parsed == OptionParse::Taken) continue;
    if (!repo && !args[i].starts_with("--")) {
      repo = args[i];
    } else {
      return usage(usage_line);
    }
  }
  if (!repo || i == args.size()) return usage(usage_line);
  for (++i; i < args.size(); ++i) paths.emplace_back(args[i]);

  auto context = load_planning_context(*repo);
  if (!context) return 1;
  auto request =
      git::mutation::MutationRequest::path_mutation(1, context->worktree_path, context->repository_path, context->head,
                                                    kind, git::repository::OperationKind::Merge, paths);
  if (!request) return print_refusal(request.error());
  if (git::mutation::confirms_path_identity(kind)) {
    // Taken when the application would open the confirmation: before --between runs.
    platform::CancelToken cancel;
    auto identity = git::identity::read_path_identity(request->repository_path, request->paths,
                                                      git::mutation::mutation_settings(), cancel);
    if (!identity) return fail(identity.error().display());
    request->path_identity = std::move(*identity);
  }
  if (between && !run_between(context->repository_path, *between)) return 1;
  return run_and_print(*request, options);
}

int run_stage(std::span<const std::string> args) { return run_path_kind("stage", MutationKind::StagePaths, args); }
int run_unstage(std::span<const std::string> args) {
  return run_path_kind("unstage", MutationKind::UnstagePaths, args);
}
int run_discard(std::span<const std::string> args) {
  return run_path_kind("discard", MutationKind::DiscardTrackedChanges, args);
}
int run_clean(std::span<const std::string> args) {
  return run_path_kind("clean", MutationKind::DeleteUntrackedPaths, args);
}

const Registrar stage_reg{"stage", std::string("stage") + kOptions, &run_stage};
const Registrar unstage_reg{"unstage", std::string("unstage") + kOptions, &run_unstage};
const Registrar discard_reg{"discard", std::string("discard") + kOptions, &run_discard};
const Registrar clean_reg{"clean", std::string("clean") + kOptions, &run_clean};

}  // namespace
}  // namespace ovix::probe
