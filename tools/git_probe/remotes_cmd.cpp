// `remotes REPO [--program P] [--timeout-ms N] [--cancel-after-ms N]`: loads HEAD as `context`
// does, then lists the remotes as the remotes job does. Prints per remote `remote=`, its
// `fetch_url=` and `push_url=` lines and `current_branch_oid=`; then `branch=REMOTE REF OID` lines,
// `current_branch=`, and `upstream=` with `merge_ref=`, `tracking_ref=`, `tracking_oid=`, `ahead=`,
// `behind=` ("-" when absent). A failure prints `failure_kind=` and `error: <message>`.
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "git/remote/remote_listing.hpp"
#include "git/repository/repository_error.hpp"
#include "load_failure_print.hpp"
#include "model/repository_load.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

// Works in two stages that share one cancel token: the repository is loaded to learn its HEAD,
// then the remotes are listed against that HEAD. The listing is printed only after both stages
// succeed, so a failure never follows partial output. Values pass through print_line, which
// escapes them, and absent ones become "-" through or_dash.
constexpr const char* kUsage = "remotes REPO [--program P] [--timeout-ms N] [--cancel-after-ms N]";

void print_line(std::string_view key, std::string_view value) {
  // A string_view need not end in a null byte, so the key is printed with an explicit length,
  // which printf expects as an int.
  std::printf("%.*s=%s\n", static_cast<int>(key.size()), key.data(), escape(value).c_str());
}

template <typename T>
std::string or_dash(const std::optional<T>& value) {
  if (!value) return "-";
  // The choice has to be made at compile time, since std::to_string has no overload for
  // std::string and the other branch would not compile for it.
  if constexpr (std::is_same_v<T, std::string>) {
    return *value;
  } else {
    return std::to_string(*value);
  }
}

void print_list(const git::remote::RemoteList& list) {
  for (const auto& remote : list.remotes) {
    print_line("remote", remote.name);
    for (const auto& url : remote.fetch_urls) print_line("fetch_url", url);
    for (const auto& url : remote.push_urls) print_line("push_url", url);
    print_line("current_branch_oid", or_dash(remote.current_branch_oid));
  }
  for (const auto& branch : list.branches) {
    // Joined before escaping. Spaces are printable and stay as they are, so the three parts remain
    // separated by single spaces.
    print_line("branch", branch.remote + " " + branch.remote_ref + " " + branch.oid);
  }
  print_line("current_branch", or_dash(list.current_branch));
  // Without an upstream a single "upstream=-" line is printed and the five detail lines are left
  // out, whereas an upstream that lacks only some values still prints all of them, with "-" in the
  // gaps.
  if (!list.upstream) {
    print_line("upstream", "-");
    return;
  }
  const auto& upstream = *list.upstream;
  print_line("upstream", upstream.remote);
  print_line("merge_ref", upstream.merge_ref);
  print_line("tracking_ref", or_dash(upstream.tracking_ref));
  print_line("tracking_oid", or_dash(upstream.tracking_oid));
  print_line("ahead", or_dash(upstream.ahead));
  print_line("behind", or_dash(upstream.behind));
}

int run_remotes(std::span<const std::string> args) {
  auto parsed = parse_read_args(args, git::remote::remotes_settings(), 1);
  if (!parsed) return usage(kUsage);
  const std::string& repository = parsed->positionals[0];
  platform::CancelToken cancel;
  CancelTimer timer(parsed->options, cancel);

  // Discovery keeps its own settings and takes over only the program, so a fake Git serves both
  // stages. Other settings changed on the command line reach the listing alone, while cancellation
  // covers both.
  git::GitSettings discovery = model::discovery_settings();
  discovery.program = parsed->options.settings.program;
  auto load = model::load_context(repository, model::DiscoveryGeneration{}, discovery, cancel);
  if (!load) return print_load_failure(git::repository::context_failure(load.error()));
  using model::RepositoryLoad;
  git::repository::HeadState head;
  // A bare repository has no loaded context but still carries a HEAD, so it can be listed too.
  // Whatever else the load returns is reported as not being a repository.
  if (const auto* ready = std::get_if<RepositoryLoad::Ready>(&load->value)) {
    head = ready->context->discovery.head;
  } else if (const auto* bare = std::get_if<RepositoryLoad::Bare>(&load->value)) {
    head = bare->discovery.head;
  } else {
    return fail("not a Git repository");
  }

  auto list = git::remote::list_remotes(repository, head, parsed->options.settings, cancel);
  if (!list) return print_load_failure(git::remote::remotes_failure(list.error()));
  print_list(*list);
  return 0;
}

const Registrar reg{"remotes", kUsage, &run_remotes};

}  // namespace
}  // namespace ovix::probe
