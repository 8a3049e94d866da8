// `branch create|switch|delete REPO [OPTIONS] [--] NAME` and `stash push REPO [--message TEXT]`,
// `stash apply|apply-keep REPO SELECTOR`: plan a branch or stash change on REPO as the Context
// pane would (create starts at the loaded HEAD; switch and delete take the branch the ref list
// shows under NAME; apply takes the stash listed under SELECTOR) and run it with the mutation
// task's settings. Options as for `stage`: --between CMD runs after planning, --program reaches
// the executor only. After `--` a name may start with a dash.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "git/load_failure.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git/refs.hpp"
#include "git/stash/stash_entry.hpp"
#include "git_options.hpp"
#include "model/repository_load.hpp"
#include "mutation_print.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

using git::mutation::MutationKind;
using git::mutation::MutationRequest;

// Turns one branch or stash command line into a mutation request and runs it. Both entry points
// check the action word, parse the remaining words into an Invocation and load a planning context
// from REPO. Actions on an existing branch or stash then look it up in a listing loaded at that
// moment, so the request is built from the listed entry and not from the typed text. Every built
// request ends in plan_and_run, which settles the order of refusal, --between and execution.
constexpr const char* kOptions =
    "[--between CMD] [--program P] [--timeout-ms N] [--cancel-after-ms N] [--stderr-limit N]";

// Holds what is left of the command line once the action word is cut off. The parser doesn't check
// how many positionals it collected, so a caller must test the count before it indexes them.
struct Invocation {
  GitOptions options;
  std::optional<std::string> between;
  // Stays empty unless the parser was called with with_message, which only `stash push` does.
  std::optional<std::string> message;
  std::vector<std::string> positionals;  // REPO, then NAME or SELECTOR
};

// Options anywhere before `--`; words that do not start with "--" and everything after `--` are
// positionals. `--message` only where `with_message`.
std::optional<Invocation> parse_invocation(std::span<const std::string> args, bool with_message) {
  Invocation parsed;
  // The defaults go in before the loop, so that an option parsed later changes them instead of
  // being overwritten.
  parsed.options.settings = git::mutation::mutation_settings();
  std::size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    OptionParse option = parse_mutation_option(args, i, parsed.options, parsed.between);
    if (option == OptionParse::Invalid) return std::nullopt;
    if (option == OptionParse::Taken) continue;
    // A `--message` that is the last word, or that comes where with_message is false, fails this
    // test and ends as a usage error below. The value is taken as it stands, even when it starts
    // with dashes.
    if (with_message && args[i] == "--message" && i + 1 < args.size()) {
      parsed.message = args[++i];
    } else if (!args[i].starts_with("--")) {
      parsed.positionals.push_back(args[i]);
    } else {
      return std::nullopt;
    }
  }
  // The loop ends with i below the size only when it stopped on `--`, and the + 1 steps over that
  // word. With the words REPO, `--`, `-x`, i is 1 and `-x` is appended behind REPO.
  if (i < args.size()) parsed.positionals.insert(parsed.positionals.end(), args.begin() + i + 1, args.end());
  return parsed;
}

// A refused request is reported before --between gets a chance to run. The request is already
// built on entry, so whatever the --between command changes in the repository is met by the
// executor and not by the plan.
int plan_and_run(const Invocation& parsed, const PlanningContext& context, const MutationRequest::Built& request) {
  if (!request) return print_refusal(request.error());
  if (parsed.between && !run_between(context.repository_path, *parsed.between)) return 1;
  return run_and_print(*request, parsed.options);
}

// Matches the whole name and returns a copy, since the loaded refs end with this function. On an
// empty result the reason has already gone to fail, so the caller just returns 1.
std::optional<git::BranchRef> listed_branch(const PlanningContext& context, const std::string& name) {
  // This token is local and has no timer attached, so --cancel-after-ms does not cut the listing
  // short.
  platform::CancelToken cancel;
  auto refs = git::load_refs(context.repository_path, model::discovery_settings(), cancel);
  if (!refs) {
    fail(git::refs_failure(refs.error()).message);
    return std::nullopt;
  }
  auto found = std::ranges::find(refs->branches, name, &git::BranchRef::name);
  if (found == refs->branches.end()) {
    fail("no branch named " + name);
    return std::nullopt;
  }
  return *found;
}

// Works like listed_branch, with the selector as the key: the typed text must equal a listed
// selector in full.
std::optional<git::stash::StashEntry> listed_stash(const PlanningContext& context, const std::string& selector) {
  platform::CancelToken cancel;
  auto stashes = git::stash::list_stashes(context.repository_path, model::discovery_settings(), cancel);
  if (!stashes) {
    fail(git::stash_failure(stashes.error()).message);
    return std::nullopt;
  }
  auto found = std::ranges::find(*stashes, selector, &git::stash::StashEntry::selector);
  if (found == stashes->end()) {
    fail("no stash listed as " + selector);
    return std::nullopt;
  }
  return *found;
}

int run_branch(std::span<const std::string> args) {
  const std::string usage_line = std::string("branch create|switch|delete REPO ") + kOptions + " [--] NAME";
  if (args.empty()) return usage(usage_line);
  const std::string& action = args[0];
  if (action != "create" && action != "switch" && action != "delete") return usage(usage_line);
  // Passing false makes `--message` an unknown option for the branch commands.
  auto parsed = parse_invocation(args.subspan(1), false);
  if (!parsed || parsed->positionals.size() != 2) return usage(usage_line);
  const std::string& name = parsed->positionals[1];

  auto context = load_planning_context(parsed->positionals[0]);
  if (!context) return 1;
  // Creation skips the branch lookup, because the name is new and the request needs only the
  // loaded HEAD.
  if (action == "create") {
    return plan_and_run(
        *parsed, *context,
        MutationRequest::create_branch(1, context->worktree_path, context->repository_path, context->head, name));
  }
  auto branch = listed_branch(*context, name);
  if (!branch) return 1;
  // Both builders take the same parameters, so one pointer can stand for either. The action is
  // known to be switch or delete here, as create has returned and other words were refused above.
  auto build = action == "switch" ? &MutationRequest::switch_branch : &MutationRequest::delete_branch;
  return plan_and_run(*parsed, *context,
                      build(1, context->worktree_path, context->repository_path, context->head, *branch));
}

int run_stash(std::span<const std::string> args) {
  const std::string usage_line =
      std::string("stash push REPO [--message TEXT] | stash apply|apply-keep REPO SELECTOR; options ") + kOptions;
  if (args.empty()) return usage(usage_line);
  const std::string& action = args[0];
  const bool push = action == "push";
  if (!push && action != "apply" && action != "apply-keep") return usage(usage_line);
  auto parsed = parse_invocation(args.subspan(1), push);
  // push takes REPO alone, while the two apply forms need REPO and SELECTOR; a stray second word
  // after `stash push REPO` is therefore a usage error.
  if (!parsed || parsed->positionals.size() != (push ? 1u : 2u)) return usage(usage_line);

  auto context = load_planning_context(parsed->positionals[0]);
  if (!context) return 1;
  if (push) {
    return plan_and_run(*parsed, *context,
                        MutationRequest::create_stash(1, context->worktree_path, context->repository_path,
                                                      context->head, parsed->message.value_or("")));
  }
  auto stash = listed_stash(*context, parsed->positionals[1]);
  if (!stash) return 1;
  const auto kind = action == "apply" ? MutationKind::ApplyStash : MutationKind::ApplyStashRetained;
  return plan_and_run(*parsed, *context,
                      MutationRequest::apply_stash(1, context->worktree_path, context->repository_path, context->head,
                                                   kind, git::repository::OperationKind::Merge, *stash));
}

const Registrar branch_reg{"branch", std::string("branch create|switch|delete REPO ") + kOptions + " [--] NAME",
                           &run_branch};
const Registrar stash_reg{
    "stash",
    std::string("stash push REPO [--message TEXT] | stash apply|apply-keep REPO SELECTOR; ") + "options " + kOptions,
    &run_stash};

}  // namespace
}  // namespace ovix::probe
