// `fetch REPO REMOTE`, `pull REPO`, `push REPO REMOTE DEST_REF [--expected-oid OID]
// [--set-upstream]` and `force-with-lease REPO REMOTE DEST_REF [--expected-oid OID]
// [--set-upstream]`, each with `--dry-run` and the shared Git options: plans the request as the
// application would from the loaded repository (repository = REPO as given, worktree = its root,
// HEAD and generation; for pull the listing's upstream; force-with-lease plans the push first),
// then prints `kind=`, `remote=`, `branch=`, `source_ref=`, `remote_ref=`, `expected_oid=`,
// `set_upstream=` and one `arg=` line per argument of its Git command. A refused plan prints
// `refused=<text>`.
// Without `--dry-run` the plan runs as the synchronisation job runs it (settings "git", 120 s,
// 2 MiB standard output, 64 KiB standard error, changed by the shared options), printing one
// `progress=` line per report and then the result block (see sync_print.hpp).
// `--cancel-after-progress` raises the cancel flag at the first progress value of Git;
// `--between CMD` runs `/bin/sh -c CMD` in the worktree after planning and before the run.
// `interactive KIND REPO ...` (KIND one of the four, arguments as above) runs the plan with the
// terminal handed to Git, the interrupt and quit keys held off as the application holds them.
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "app_script/action_words.hpp"
#include "git/remote/remote_listing.hpp"
#include "git/remote/interactive_sync.hpp"
#include "git/remote/sync_arguments.hpp"
#include "git/remote/synchronization.hpp"
#include "git/repository/repository_error.hpp"
#include "git_options.hpp"
#include "load_failure_print.hpp"
#include "mutation_print.hpp"
#include "model/repository_load.hpp"
#include "platform/foreground_child.hpp"
#include "probe.hpp"
#include "sync_print.hpp"
#include "tasks/sync_job.hpp"

namespace ovix::probe {
namespace {

using git::remote::SyncKind;
using git::remote::SyncRequest;

// Set by `interactive` before it hands over to one of the four subcommands.
bool run_interactively = false;

struct PlanArgs {
  GitOptions options;
  std::vector<std::string> positionals;
  std::optional<std::string> expected_oid;
  std::optional<std::string> between;
  bool set_upstream = false;
  bool dry_run = false;
  bool cancel_after_progress = false;
};

std::optional<PlanArgs> parse_plan_args(std::span<const std::string> args, std::size_t positionals) {
  PlanArgs parsed;
  parsed.options.settings = tasks::sync_git_settings();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionParse shared = parse_git_option(args, i, parsed.options);
    if (shared == OptionParse::Invalid) return std::nullopt;
    if (shared == OptionParse::Taken) continue;
    if (args[i] == "--expected-oid" && i + 1 < args.size()) {
      parsed.expected_oid = args[++i];
    } else if (args[i] == "--set-upstream") {
      parsed.set_upstream = true;
    } else if (args[i] == "--dry-run") {
      parsed.dry_run = true;
    } else if (args[i] == "--cancel-after-progress") {
      parsed.cancel_after_progress = true;
    } else if (args[i] == "--between" && i + 1 < args.size()) {
      parsed.between = args[++i];
    } else {
      parsed.positionals.push_back(args[i]);
    }
  }
  if (parsed.positionals.size() != positionals) return std::nullopt;
  return parsed;
}

void print_line(std::string_view key, std::string_view value) {
  std::printf("%.*s=%s\n", static_cast<int>(key.size()), key.data(), escape(value).c_str());
}

int run_request(const SyncRequest& request, const PlanArgs& args, const platform::CancelToken& cancel) {
  if (args.between && !run_between(request.worktree, *args.between)) return 1;
  if (run_interactively) {
    std::fflush(stdout);
    const platform::InterruptScope held_off;
    return print_sync_result(git::remote::run_interactive_synchronization(request));
  }
  const git::remote::ProgressReporter reporter = [&](const git::remote::SyncProgress& progress) {
    print_sync_progress(progress);
    if (args.cancel_after_progress && std::holds_alternative<git::remote::SyncProgress::Reported>(progress.value)) {
      cancel.cancel();
    }
  };
  return print_sync_result(git::remote::run_synchronization(request, args.options.settings, cancel, reporter));
}

// Prints the plan with `--dry-run`, otherwise runs it.
int plan_or_run(const std::expected<SyncRequest, git::remote::SyncRequestError>& request, const PlanArgs& args,
                const platform::CancelToken& cancel) {
  if (!request) {
    print_line("refused", request.error().display());
    return 0;
  }
  if (!args.dry_run) return run_request(*request, args, cancel);
  print_line("kind", app::words::word(app::words::kSyncKind, request->kind));
  print_line("remote", request->remote);
  print_line("branch", request->branch.value_or("-"));
  print_line("source_ref", request->source_ref.value_or("-"));
  print_line("remote_ref", request->remote_ref.value_or("-"));
  print_line("expected_oid", request->expected_oid.value_or("-"));
  print_line("set_upstream", request->set_upstream ? "true" : "false");
  auto command = git::remote::synchronization_arguments(*request);
  if (!command) {
    print_line("refused", command.error().display());
    return 0;
  }
  for (const auto& arg : command->args) print_line("arg", arg);
  return 0;
}

// What a request is planned on: the loaded repository as the application holds it.
struct Loaded {
  std::shared_ptr<const model::RepositoryContext> context;
  std::filesystem::path root;
};

std::expected<Loaded, int> load(const std::string& repository, const PlanArgs& args,
                                const platform::CancelToken& cancel) {
  git::GitSettings discovery = model::discovery_settings();
  discovery.program = args.options.settings.program;
  auto load = model::load_context(repository, model::DiscoveryGeneration{1}, discovery, cancel);
  if (!load) return std::unexpected(print_load_failure(git::repository::context_failure(load.error())));
  const auto* ready = std::get_if<model::RepositoryLoad::Ready>(&load->value);
  if (ready == nullptr) return std::unexpected(fail("not a repository with a working tree"));
  return Loaded{ready->context, ready->context->worktree_root().value_or(repository)};
}

template <typename Plan>
int plan_and_print(std::span<const std::string> args, std::size_t positionals, const char* usage_line, Plan plan) {
  auto parsed = parse_plan_args(args, positionals);
  if (!parsed) return usage(usage_line);
  platform::CancelToken cancel;
  CancelTimer timer(parsed->options, cancel);
  auto loaded = load(parsed->positionals[0], *parsed, cancel);
  if (!loaded) return loaded.error();
  return plan(*parsed, *loaded, cancel);
}

std::expected<SyncRequest, git::remote::SyncRequestError> plan_push(const PlanArgs& args, const Loaded& loaded) {
  const auto& c = *loaded.context;
  return SyncRequest::push(
      1, args.positionals[0], loaded.root, c.generation.value(), c.discovery.head,
      git::remote::PushTarget{args.positionals[1], args.positionals[2], args.expected_oid, args.set_upstream});
}

// Every subcommand also takes [--dry-run] [--program P] [--timeout-ms N] [--cancel-after-ms N]
// [--cancel-after-progress] [--between CMD].
constexpr const char* kFetchUsage = "fetch REPO REMOTE [--dry-run] [options]";
constexpr const char* kPullUsage = "pull REPO [--dry-run] [options]";
constexpr const char* kPushUsage = "push REPO REMOTE DEST_REF [--expected-oid OID] [--set-upstream] [--dry-run] [options]";
constexpr const char* kLeaseUsage =
    "force-with-lease REPO REMOTE DEST_REF [--expected-oid OID] [--set-upstream] [--dry-run] [options]";

int run_fetch(std::span<const std::string> args) {
  return plan_and_print(args, 2, kFetchUsage, [](const PlanArgs& a, const Loaded& l, const platform::CancelToken& cancel) {
    return plan_or_run(SyncRequest::fetch(1, a.positionals[0], l.root, l.context->generation.value(),
                                          l.context->discovery.head, a.positionals[1]),
                       a, cancel);
  });
}

int run_pull(std::span<const std::string> args) {
  return plan_and_print(
      args, 1, kPullUsage, [](const PlanArgs& a, const Loaded& l, const platform::CancelToken& cancel) {
        git::GitSettings listing = git::remote::remotes_settings();
        listing.program = a.options.settings.program;
        auto list = git::remote::list_remotes(l.root, l.context->discovery.head, listing, cancel);
        if (!list) return print_load_failure(git::remote::remotes_failure(list.error()));
        if (!list->upstream) return fail("the current branch has no configured upstream");
        return plan_or_run(SyncRequest::pull(1, a.positionals[0], l.root, l.context->generation.value(),
                                            l.context->discovery.head, *list->upstream),
                           a, cancel);
      });
}

int run_push(std::span<const std::string> args) {
  return plan_and_print(args, 3, kPushUsage, [](const PlanArgs& a, const Loaded& l, const platform::CancelToken& cancel) {
    return plan_or_run(plan_push(a, l), a, cancel);
  });
}

int run_force_with_lease(std::span<const std::string> args) {
  return plan_and_print(args, 3, kLeaseUsage, [](const PlanArgs& a, const Loaded& l, const platform::CancelToken& cancel) {
    auto pushed = plan_push(a, l);
    if (!pushed) return plan_or_run(pushed, a, cancel);
    return plan_or_run(SyncRequest::force_with_lease(2, *pushed), a, cancel);
  });
}

constexpr const char* kInteractiveUsage = "interactive fetch|pull|push|force-with-lease REPO ... [options]";

int run_interactive(std::span<const std::string> args) {
  if (args.empty()) return usage(kInteractiveUsage);
  const auto rest = args.subspan(1);
  run_interactively = true;
  if (args[0] == "fetch") return run_fetch(rest);
  if (args[0] == "pull") return run_pull(rest);
  if (args[0] == "push") return run_push(rest);
  if (args[0] == "force-with-lease") return run_force_with_lease(rest);
  return usage(kInteractiveUsage);
}

const Registrar fetch_reg{"fetch", kFetchUsage, &run_fetch};
const Registrar interactive_reg{"interactive", kInteractiveUsage, &run_interactive};
const Registrar pull_reg{"pull", kPullUsage, &run_pull};
const Registrar push_reg{"push", kPushUsage, &run_push};
const Registrar lease_reg{"force-with-lease", kLeaseUsage, &run_force_with_lease};

}  // namespace
}  // namespace ovix::probe
