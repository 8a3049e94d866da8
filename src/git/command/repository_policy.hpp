#pragma once

// What the runner holds back from the Git commands of a repository the user has not trusted. The
// repository load tells it, once it has read what the repository's configuration names and before
// anything else is asked to read the repository; every later load replaces it (trusting the
// repository loads it again). From then on the runner applies it to every command that runs in
// the working tree or any folder under it (a submodule's too), by the command's access, so that no
// caller can leave it out:
// - a read runs with the read overrides and reaches no remote: a partial clone's missing objects
//   are not fetched, since the fetch would run what the repository's configuration names for its
//   remote (an upload-pack command, an `ext::` transport);
// - a synchronisation runs with the synchronisation overrides;
// - a change the user asked for runs as configured.
// A trusted repository's commands run as configured. A read of a folder no load has told about
// (discovery's first commands, a probe) reaches no remote either.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "git/command/git_command.hpp"
#include "git/command/git_settings.hpp"
#include "platform/environment.hpp"

namespace ovix::git::command {

struct RepositoryPolicy {
  bool trusted = false;
  std::vector<ConfigOverride> read_overrides{};  // while untrusted, for every read
  std::vector<ConfigOverride> sync_overrides{};  // while untrusted, for every fetch, pull and push
  friend bool operator==(const RepositoryPolicy&, const RepositoryPolicy&) = default;
};

// A number for a load that is starting, larger than any given before: a policy replaces only one
// told by a load that started earlier, so a slow load cannot undo a later one (a trust just given).
std::uint64_t start_policy_load();

// Tells the policy of the working tree at `worktree_root`, as the load numbered `load` found it.
void set_repository_policy(const std::filesystem::path& worktree_root, RepositoryPolicy policy, std::uint64_t load);

// The policy of the nearest working tree at or above `directory` (paths compared once resolved),
// or null when no load told one.
std::shared_ptr<const RepositoryPolicy> find_repository_policy(const std::filesystem::path& directory);

// Records on `child` what `command` runs with: the settings its repository's policy holds back for
// its access, then the job's own `config`; for a read of a repository that is not trusted, no
// transport (GIT_ALLOW_PROTOCOL naming none, which Git obeys above the repository's `protocol.*`
// settings) and no lazy fetch (GIT_NO_LAZY_FETCH, for Git 2.45 and newer). Call after
// configure_environment.
void add_command_settings(platform::EnvironmentChanges& child, const GitCommand& command,
                          std::span<const ConfigOverride> config);

}  // namespace ovix::git::command
