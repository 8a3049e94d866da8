// `context PATH [--collapse P]... [--program P] [--timeout-ms N] [--cancel-after-ms N]`: loads the
// repository at PATH as the discovery job does and prints what the load found: its kind, paths,
// HEAD, upstream, operation with its actions, every status entry, the folder map, the Changes tree
// rows (with the folders of --collapse collapsed) and commit readiness. A failed load prints
// "failure_kind=<kind>", "failure_path=<path>" when it has one, and "error: <message>".
#include <cstdio>
#include <string>
#include <variant>

#include "git/repository/repository_error.hpp"
#include "git_options.hpp"
#include "load_failure_print.hpp"
#include "model/repository_load.hpp"
#include "probe.hpp"
#include "status_print.hpp"

namespace ovix::probe {
namespace {

// Loads one repository and prints the result as key=value lines and counted lists. run_context
// parses the words, starts the cancel timer and loads; the outcome then picks the printer.
// print_discovery serves both bare and ready repositories, while the status, folder, tree and
// commit parts need the context that only a ready load carries.
constexpr const char* kUsage =
    "context PATH [--collapse P]... [--program P] [--timeout-ms N] [--cancel-after-ms N]";

// The key is a string_view and need not end in a null character, so its length is passed to
// printf, which expects an int there. Only the value is escaped.
void print_line(std::string_view key, std::string_view value) {
  std::printf("%.*s=%s\n", static_cast<int>(key.size()), key.data(), escape(value).c_str());
}

void print_discovery(const git::repository::RepositoryDiscovery& discovery) {
  using git::repository::HeadState;
  print_line("worktree_root", discovery.worktree_root ? discovery.worktree_root->native() : "-");
  print_line("git_dir", discovery.git_dir.native());
  std::string head = std::visit(
      [](const auto& h) -> std::string {
        using T = std::decay_t<decltype(h)>;
        // T is the decayed type because h arrives as a const reference, which would never equal
        // the plain alternative. Each instantiation keeps just the return that matches, so an
        // added HEAD state needs its own line here.
        if constexpr (std::is_same_v<T, HeadState::Branch>) return "branch " + h.name + " " + h.id;
        if constexpr (std::is_same_v<T, HeadState::Unborn>) return "unborn " + h.name;
        if constexpr (std::is_same_v<T, HeadState::Detached>) return "detached " + h.id;
      },
      discovery.head.value);
  print_line("head", head);
  print_line("upstream", discovery.upstream.value_or("-"));
  std::string operation = "-";
  // The actions follow the kind as a comma-separated list. An operation with no actions still
  // prints " actions=" with nothing behind it, while "-" means that no operation is in progress.
  if (discovery.operation) {
    operation = std::string(git::repository::operation_kind_name(discovery.operation->kind)) + " actions=";
    bool first = true;
    for (auto action : discovery.operation->actions.list()) {
      if (!first) operation += ',';
      operation += git::repository::operation_action_name(action);
      first = false;
    }
  }
  print_line("operation", operation);
}

// The absence of a blocker is what counts as ready.
std::string readiness_text(const std::optional<model::CommitBlocker>& blocker) {
  return blocker ? std::string(model::commit_blocker_label(*blocker)) : "ready";
}

void print_context(const model::RepositoryContext& context, const git::PathSet& collapsed) {
  print_line("repository_path", context.repository_path.native());
  // The cast gives printf exactly the type that %llu reads, whatever integer type the generation
  // uses.
  std::printf("generation=%llu\n", static_cast<unsigned long long>(context.generation.value()));
  print_discovery(context.discovery);
  print_status(context.status_map);
  std::printf("folders=%zu\n", context.folder_map.size());
  for (const auto& [path, summary] : context.folder_map) std::printf("%s\n", folder_line(path, summary).c_str());
  // The collapsed folders affect only these tree rows; the folder map above is printed in full.
  auto rows = context.tree_rows(collapsed);
  std::printf("rows=%zu\n", rows.size());
  print_rows(rows);
  auto staged = context.staged_changes();
  std::printf("staged=%zu conflicted=%zu\n", staged.changes.size(), staged.conflicted);
  auto readiness = context.commit_readiness();
  print_line("commit", readiness_text(readiness.commit));
  print_line("amend", readiness_text(readiness.amend));
}

int run_context(std::span<const std::string> args) {
  GitOptions options;
  options.settings = model::discovery_settings();
  std::optional<std::string> path;
  git::PathSet collapsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The shared options are tried first, so only words they do not take reach the checks below. A
    // second path or an unknown option ends as a usage error.
    OptionParse shared = parse_git_option(args, i, options);
    if (shared == OptionParse::Invalid) return usage(kUsage);
    if (shared == OptionParse::Taken) continue;
    if (args[i] == "--collapse" && i + 1 < args.size()) {
      collapsed.emplace(args[++i]);
    } else if (!path && !args[i].starts_with("--")) {
      path = args[i];
    } else {
      return usage(kUsage);
    }
  }
  if (!path) return usage(kUsage);

  platform::CancelToken cancel;
  // Declared after the token it is given, so it is destroyed first and the token outlives it.
  CancelTimer timer(options, cancel);
  auto load = model::load_context(*path, model::DiscoveryGeneration{}, options.settings, cancel);
  if (!load) {
    return print_load_failure(git::repository::context_failure(load.error()));
  }
  using model::RepositoryLoad;
  // A folder that is no repository and a bare repository are both successful loads, so they print
  // their own line and the command still returns 0. Only a load error takes the failure path
  // above.
  if (std::holds_alternative<RepositoryLoad::NotRepository>(load->value)) {
    std::printf("load=not-repository\n");
  } else if (const auto* bare = std::get_if<RepositoryLoad::Bare>(&load->value)) {
    std::printf("load=bare\n");
    print_discovery(bare->discovery);
  } else {
    // With the other two outcomes ruled out, the load must be Ready; std::get would throw on a
    // different alternative.
    std::printf("load=ready\n");
    print_context(*std::get<RepositoryLoad::Ready>(load->value).context, collapsed);
  }
  return 0;
}

const Registrar reg{"context", kUsage, &run_context};

}  // namespace
}  // namespace ovix::probe
