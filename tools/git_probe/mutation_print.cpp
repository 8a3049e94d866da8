/*
 * Prints a planned mutation, runs it and prints its stages and result, and supplies the option
 * parsing and repository loading around that. Enumerators are turned into words, and words back
 * into enumerators, through name tables indexed by value. A caller loads a planning context, may
 * run a shell command in between, and then hands a finished request to run_and_print. Requests,
 * stages and results go to standard output with their text escaped, so a newline in a path or
 * message can't break the line format.
 */
#include "mutation_print.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <variant>

#include "git/mutation/confirmation_subject.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git/repository/repository_error.hpp"
#include "model/repository_load.hpp"
#include "probe.hpp"

extern char** environ;

namespace ovix::probe {

namespace {

using git::mutation::MutationFailureClass;
using git::mutation::MutationKind;

// Position is the enumerator's value, so a new kind must be added at the matching place. Too many
// names fail to compile, but too few would leave empty names at the end.
constexpr std::array<std::string_view, git::mutation::kMutationKindCount> kKindNames = {
    "StagePaths",   "UnstagePaths",          "StageHunks",           "UnstageHunks",
    "DiscardHunks", "DiscardTrackedChanges", "DeleteUntrackedPaths", "Commit",
    "Amend",        "ContinueOperation",     "AbortOperation",       "SkipOperation",
    "CreateBranch", "SwitchBranch",          "DeleteBranch",         "CreateStash",
    "ApplyStash",   "ApplyStashRetained",
};

constexpr std::array<std::string_view, 10> kClassNames = {
    "InvalidScope", "StaleIdentityCheck", "Rejected", "UnsupportedCapability", "SafeDetached",
    "Command",      "Cancelled",          "TimedOut", "OutputLimit",           "Io",
};

constexpr std::array<std::string_view, 5> kOperationNames = {"Merge", "Rebase", "CherryPick", "Revert", "Bisect"};

// A value outside the table gives "?" instead of a read past its end.
template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, std::size_t index) {
  return index < names.size() ? names[index] : std::string_view("?");
}

// Tries the names first, matching exactly and with case, then a number below the table's size. For
// operations, "Rebase" and "1" both give 1, while "5" gives nothing because the table ends at 4.
template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& names, std::string_view word) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == word) return i;
  }
  auto number = parse_count(word);
  if (number && *number < names.size()) return static_cast<std::size_t>(*number);
  return std::nullopt;
}

// Only the value is escaped; the keys are fixed words from this file.
void print_line(std::string_view key, std::string_view value) {
  std::printf("%.*s=%s\n", static_cast<int>(key.size()), key.data(), escape(value).c_str());
}

void print_request(const git::mutation::MutationRequest& request) {
  print_line("kind", mutation_kind_name(request.kind));
  print_line("describe", git::mutation::describe_mutation(request.kind, request.sub_kind));
  for (const auto& path : request.paths) print_line("path", path.native());
  for (auto hunk : request.hunk_ids) std::printf("hunk=%llu\n", static_cast<unsigned long long>(hunk));
  for (const auto& label : request.labels) print_line("label", label);
}

void print_result(const git::mutation::MutationResult& result) {
  // The result counts as a success whenever it doesn't hold a MutationOutcome, which is the
  // failure alternative.
  const auto* outcome = std::get_if<git::mutation::MutationOutcome>(&result);
  if (!outcome) {
    std::printf("result=success\n");
    return;
  }
  std::printf("result=failure\n");
  print_line("class", failure_class_name(outcome->failure_class));
  print_line("message", outcome->message);
  // The exit code is optional, and the two forms keep a missing code distinct from exit code 0.
  if (outcome->exit_code) {
    std::printf("exit=Some(%d)\n", static_cast<int>(*outcome->exit_code));
  } else {
    std::printf("exit=None\n");
  }
  std::printf("may_have_changed=%s\n", outcome->may_have_changed ? "true" : "false");
  std::printf("diagnostics_truncated=%s\n", outcome->diagnostics_truncated ? "true" : "false");
  print_line("diagnostics", outcome->diagnostics);
}

}  // namespace

std::string_view mutation_kind_name(MutationKind kind) { return name_at(kKindNames, static_cast<std::size_t>(kind)); }

std::string_view failure_class_name(MutationFailureClass failure_class) {
  return name_at(kClassNames, static_cast<std::size_t>(failure_class));
}

std::string_view operation_kind_variant(git::repository::OperationKind kind) {
  return name_at(kOperationNames, static_cast<std::size_t>(kind));
}

std::optional<MutationKind> parse_mutation_kind(std::string_view word) {
  auto index = index_of(kKindNames, word);
  if (!index) return std::nullopt;
  return static_cast<MutationKind>(*index);
}

std::optional<git::repository::OperationKind> parse_operation_kind(std::string_view word) {
  auto index = index_of(kOperationNames, word);
  if (!index) return std::nullopt;
  return static_cast<git::repository::OperationKind>(*index);
}

// Asks parse_git_option first and looks at the word itself only on NotMine, which relies on i
// still pointing at that word then.
OptionParse parse_executor_option(std::span<const std::string> args, std::size_t& i, GitOptions& options) {
  const OptionParse shared = parse_git_option(args, i, options);
  if (shared != OptionParse::NotMine || args[i] != "--stderr-limit") return shared;
  if (i + 1 >= args.size()) return OptionParse::Invalid;
  // Leaves i on the value just read, so the caller's own loop step moves on to the next word.
  auto limit = parse_count(args[++i]);
  if (!limit) return OptionParse::Invalid;
  options.settings.stderr_limit = static_cast<std::size_t>(*limit);
  return OptionParse::Taken;
}

// Adds one more layer on top of parse_executor_option: `--between` is tried only when the layers
// below don't know the word. A repeated `--between` replaces the earlier command.
OptionParse parse_mutation_option(std::span<const std::string> args, std::size_t& i, GitOptions& options,
                                  std::optional<std::string>& between) {
  const OptionParse executor = parse_executor_option(args, i, options);
  if (executor != OptionParse::NotMine || args[i] != "--between") return executor;
  if (i + 1 >= args.size()) return OptionParse::Invalid;
  between = args[++i];
  return OptionParse::Taken;
}

int print_refusal(const git::mutation::MutationRequestError& error) {
  print_line("refused", error.display());
  return 1;
}

std::optional<PlanningContext> load_planning_context(const std::filesystem::path& path) {
  platform::CancelToken cancel;
  auto load = model::load_context(path, model::DiscoveryGeneration{}, model::discovery_settings(), cancel);
  if (!load) {
    fail(git::repository::context_failure(load.error()).message);
    return std::nullopt;
  }
  using model::RepositoryLoad;
  // Points into the load result or the context it holds, so it is valid only while load is in
  // scope; the return statement copies the fields out before that ends.
  const git::repository::RepositoryDiscovery* discovery = nullptr;
  std::shared_ptr<const model::RepositoryContext> context;
  // Only a ready repository has a context to share; a bare one supplies its discovery and leaves
  // context null, which callers must expect.
  if (const auto* ready = std::get_if<RepositoryLoad::Ready>(&load->value)) {
    context = ready->context;
    discovery = &ready->context->discovery;
  } else if (const auto* bare = std::get_if<RepositoryLoad::Bare>(&load->value)) {
    discovery = &bare->discovery;
  } else {
    fail("not a Git repository");
    return std::nullopt;
  }
  // The second field falls back to the given path when discovery found no worktree root. Moving
  // context is harmless to the discovery pointer, because load still holds its own reference.
  return PlanningContext{path,
                         discovery->worktree_root.value_or(path),
                         discovery->git_dir,
                         discovery->head,
                         discovery->operation,
                         std::move(context)};
}

bool run_between(const std::filesystem::path& directory, const std::string& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory changes in the child only; the probe's own working directory stays as it is.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  // posix_spawn takes pointers to non-const characters, hence the casts. The command's string must
  // outlive the call.
  std::array<char*, 4> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()),
                               nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly, so errno isn't consulted here.
  if (spawned != 0) {
    fail("could not start the --between command");
    return false;
  }
  int status = 0;
  pid_t waited = 0;
  // A signal can interrupt the wait; without the retry the command would be reported as failed
  // while still running.
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // WEXITSTATUS has meaning only after a normal exit, so WIFEXITED is tested first. A command
  // killed by a signal therefore counts as failed too.
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("the --between command failed");
    return false;
  }
  return true;
}

int run_and_print(const git::mutation::MutationRequest& request, const GitOptions& options, bool print_patch) {
  print_request(request);
  // The patch is printed only when asked for and when the request has a hunk plan that contains
  // one; otherwise the line is left out.
  if (print_patch && request.hunk_plan && request.hunk_plan->patch) print_line("patch", *request.hunk_plan->patch);
  // Sends the request out before the executor starts, so it can be read even if the run hangs or
  // the probe is killed.
  std::fflush(stdout);
  platform::CancelToken cancel;
  CancelTimer timer(options, cancel);
  // The callback expects progress events only: std::get throws on any other alternative. It
  // flushes each line so that a reader sees a stage while the mutation is still running.
  auto progress = git::mutation::MutationProgress::for_request(request, [](git::mutation::MutationTaskEvent event) {
    const auto stage = std::get<git::mutation::MutationTaskEvent::Progress>(event.value).stage;
    std::printf("stage=%d %s\n", static_cast<int>(stage), escape(git::mutation::mutation_stage_text(stage)).c_str());
    std::fflush(stdout);
  });
  auto result = git::mutation::run_mutation(request, options.settings, cancel, progress);
  print_result(result);
  return std::holds_alternative<git::mutation::MutationSuccess>(result) ? 0 : 1;
}

}  // namespace ovix::probe
