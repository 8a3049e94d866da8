#pragma once

// What every mutation subcommand of the probe prints, one escaped `name=value` per line: the
// planned request (kind, describe, path/hunk/label per item), each stage as the executor reports
// it, then the result, or `refused=` when the builder refused to plan.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "git/mutation/mutation_kind.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "git/repository/discovery.hpp"
#include "git_options.hpp"
#include "model/repository_context.hpp"

namespace ovix::probe {

// The enumerators as written in code ("StagePaths", "InvalidScope", "Rebase").
std::string_view mutation_kind_name(git::mutation::MutationKind kind);
std::string_view failure_class_name(git::mutation::MutationFailureClass failure_class);
std::string_view operation_kind_variant(git::repository::OperationKind kind);
// A kind or operation by its name or its number; nothing for anything else.
std::optional<git::mutation::MutationKind> parse_mutation_kind(std::string_view word);
std::optional<git::repository::OperationKind> parse_operation_kind(std::string_view word);

// The options every mutation subcommand takes for its executor run.
inline constexpr const char* kExecutorOptions =
    "[--program P] [--timeout-ms N] [--cancel-after-ms N] [--stderr-limit N]";
// The shared Git options and `--stderr-limit N`, as parse_git_option reads the former.
OptionParse parse_executor_option(std::span<const std::string> args, std::size_t& i, GitOptions& options);
// The options every mutation subcommand takes: the shared Git options, `--between CMD` and
// `--stderr-limit N`. Taken or Invalid as parse_git_option; NotMine for anything else.
OptionParse parse_mutation_option(std::span<const std::string> args, std::size_t& i, GitOptions& options,
                                  std::optional<std::string>& between);

// Prints `refused=TEXT`; returns 1.
int print_refusal(const git::mutation::MutationRequestError& error);

// The repository as a mutation plans on it: loaded as `context` loads it, with the worktree path
// as given, Git's directory the worktree root (the given path without a worktree) and the loaded
// HEAD; the loaded context itself unless the repository is bare.
struct PlanningContext {
  std::filesystem::path worktree_path;
  std::filesystem::path repository_path;
  std::filesystem::path git_dir;
  git::repository::HeadState head;
  std::optional<git::repository::OperationState> operation;
  std::shared_ptr<const model::RepositoryContext> context;
};
// Nothing after printing "error: ..." when the path is no repository or the load failed.
std::optional<PlanningContext> load_planning_context(const std::filesystem::path& path);

// Runs `/bin/sh -c command` in `directory`, its standard output sent to standard error so that it
// cannot mix with the probe's lines. False after printing "error: ..." when it did not exit 0.
bool run_between(const std::filesystem::path& directory, const std::string& command);

// Prints the request (with `print_patch`, `patch=` and the hunk plan's bytes after its items),
// runs the executor with `options` (the mutation task's settings unless changed) printing each
// stage, then the result; returns 0 on success, 1 on failure.
int run_and_print(const git::mutation::MutationRequest& request, const GitOptions& options,
                  bool print_patch = false);

}  // namespace ovix::probe
