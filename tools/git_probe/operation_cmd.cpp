// `operation continue|abort|skip REPO [--between CMD] [executor options]`: plans the action on the
// operation the loaded context shows in progress (with its allowed actions) and runs it after
// --between.
#include <optional>
#include <string>

#include "git/mutation/mutation_request.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git_options.hpp"
#include "mutation_print.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

using git::repository::OperationAction;

// Turns an action word and a repository path into a planned request and hands it to the executor.
// The word is checked first, then the options, then the loaded context supplies the worktree, head
// and operation the request is built from. Everything in the request is fixed before the --between
// command runs, so that command can change the repository under a finished plan. This string needs
// run-time initialisation and must stay above the registrar at the end, because objects in one
// source file are initialised in order of declaration.
const std::string kUsage = std::string("operation continue|abort|skip REPO [--between CMD] ") + kExecutorOptions;

std::optional<OperationAction> parse_action(std::string_view word) {
  if (word == "continue") return OperationAction::Continue;
  if (word == "abort") return OperationAction::Abort;
  if (word == "skip") return OperationAction::Skip;
  return std::nullopt;
}

int run_operation(std::span<const std::string> args) {
  if (args.empty()) return usage(kUsage);
  const auto action = parse_action(args[0]);
  if (!action) return usage(kUsage);
  GitOptions options;
  options.settings = git::mutation::mutation_settings();
  std::optional<std::string> repo;
  std::optional<std::string> between;
  // Starts at 1 because args[0] was already used as the action word.
  for (std::size_t i = 1; i < args.size(); ++i) {
    OptionParse shared = parse_executor_option(args, i, options);
    if (shared == OptionParse::Invalid) return usage(kUsage);
    if (shared == OptionParse::Taken) continue;
    // A --between in last place has no value, so it fails here, then fails the "--" test below and
    // ends in the usage message.
    if (args[i] == "--between" && i + 1 < args.size()) {
      between = args[++i];
    } else if (!repo && !args[i].starts_with("--")) {
      repo = args[i];
    } else {
      return usage(kUsage);
    }
  }
  if (!repo) return usage(kUsage);

  auto planning = load_planning_context(*repo);
  if (!planning) return 1;
  // Must come before the request is built, which dereferences the operation.
  if (!planning->operation) return fail("no operation in progress");
  auto request = git::mutation::MutationRequest::repository_operation(1, planning->worktree_path,
                                                                      planning->repository_path, planning->git_dir,
                                                                      planning->head, *planning->operation, *action);
  if (!request) return print_refusal(request.error());
  // A failing --between command stops here with status 1, and the planned request is not run.
  if (between && !run_between(planning->repository_path, *between)) return 1;
  return run_and_print(*request, options);
}

const Registrar operation_reg{"operation", kUsage, &run_operation};

}  // namespace
}  // namespace ovix::probe
