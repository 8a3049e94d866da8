// `details PATH ID`: the full details of one commit, one field per line. The id is passed on as
// it stands, even when it looks like an option.
#include <cstdio>

#include "git/history/commit_details.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "details PATH ID [--program P] [--timeout-ms N] [--cancel-after-ms N]";

int run_details(std::span<const std::string> args) {
  auto parsed = parse_read_args(args, history_job_settings(), 2);
  if (!parsed) return usage(kUsage);
  platform::CancelToken cancel;
  CancelTimer timer(parsed->options, cancel);
  auto details = git::history::load_commit_details(parsed->positionals[0], parsed->positionals[1],
                                                   parsed->options.settings, cancel);
  if (!details) return fail(git::history_failure(details.error()).message);
  const auto& d = *details;
  std::printf("id=%s\n", escape(d.id).c_str());
  std::printf("parents=%s\n", join_escaped(d.parents, " ").c_str());
  const std::pair<const char*, const std::string*> fields[] = {
      {"author_name", &d.author_name},       {"author_email", &d.author_email},
      {"author_date", &d.author_date},       {"committer_name", &d.committer_name},
      {"committer_email", &d.committer_email}, {"committer_date", &d.committer_date},
      {"subject", &d.subject},               {"body", &d.body},
  };
  for (const auto& [name, value] : fields) std::printf("%s=%s\n", name, escape(*value).c_str());
  return 0;
}

const Registrar reg{"details", kUsage, &run_details};

}  // namespace
}  // namespace ovix::probe
