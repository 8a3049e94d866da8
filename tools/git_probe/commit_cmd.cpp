// `commit REPO (--message TEXT | --message-file F) [--amend] [--git-dir DIR] [--between CMD]
// [executor options]`: plans a commit (or an amend) as the commit composer does when it opens,
// from the loaded context's staged changes, conflict count, HEAD and Git directory (--git-dir
// names another folder for the message file), runs --between, then the executor.
#include <optional>
#include <string>

#include "git/mutation/mutation_request.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git_options.hpp"
#include "mutation_print.hpp"
#include "platform/file_read.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

// Builds one commit or amend request from the command line and the loaded repository state, then
// runs it. A message file is read before the repository is loaded, so an unreadable file ends the
// command early. The staged changes, conflict count and HEAD are fixed when the request is built;
// --between runs after that and before the executor.
const std::string kUsage = std::string(
                               "commit REPO (--message TEXT | --message-file F) [--amend] [--git-dir DIR] "
                               "[--between CMD] ") +
                           kExecutorOptions;

int run_commit(std::span<const std::string> args) {
  GitOptions options;
  options.settings = git::mutation::mutation_settings();
  std::optional<std::string> repo;
  std::optional<std::string> message;
  std::optional<std::string> message_file;
  std::optional<std::string> git_dir;
  std::optional<std::string> between;
  bool amend = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    OptionParse shared = parse_executor_option(args, i, options);
    if (shared == OptionParse::Invalid) return usage(kUsage);
    if (shared == OptionParse::Taken) continue;
    const bool has_value = i + 1 < args.size();
    // A second `--message` or `--message-file` fails its test and falls through to the usage
    // error, while a repeated `--git-dir` or `--between` replaces the earlier value.
    if (args[i] == "--message" && has_value && !message) {
      message = args[++i];
    } else if (args[i] == "--message-file" && has_value && !message_file) {
      message_file = args[++i];
    } else if (args[i] == "--git-dir" && has_value) {
      git_dir = args[++i];
    } else if (args[i] == "--between" && has_value) {
      between = args[++i];
    } else if (args[i] == "--amend") {
      amend = true;
    } else if (!repo && !args[i].starts_with("--")) {
      repo = args[i];
    } else {
      return usage(kUsage);
    }
  }
  // The two has_value results are equal when both sources are given or neither is, so exactly one
  // passes.
  if (!repo || message.has_value() == message_file.has_value()) return usage(kUsage);
  if (message_file) {
    auto bytes = platform::read_file(*message_file);
    if (!bytes) return fail("could not read the message file: " + bytes.error().display());
    message = std::move(*bytes);
  }

  auto planning = load_planning_context(*repo);
  if (!planning) return 1;
  // A bare repository still loads a planning context, but the inner context that knows the staged
  // changes is empty.
  if (!planning->context) return fail("a bare repository has nothing to commit from");
  const auto staged = planning->context->staged_changes();
  // By now message holds a value from either source, so the dereference inside is valid. It is
  // moved out and must not be read afterwards.
  auto request = git::mutation::MutationRequest::commit(git::mutation::CommitDraft{
      planning->worktree_path, planning->repository_path, git_dir ? std::filesystem::path(*git_dir) : planning->git_dir,
      staged.changes, staged.conflicted, std::move(*message), planning->head, 1, amend});
  if (!request) return print_refusal(request.error());
  if (between && !run_between(planning->repository_path, *between)) return 1;
  return run_and_print(*request, options);
}

// Must stay below kUsage, which is a string built at startup: objects in one source file are
// initialized in the order of their definition.
const Registrar commit_reg{"commit", kUsage, &run_commit};

}  // namespace
}  // namespace ovix::probe
