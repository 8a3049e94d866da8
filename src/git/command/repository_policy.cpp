/*
 * Keeps one policy per worktree root for the whole process and turns it into settings for a Git
 * child. Policies are stored under resolved paths, and a command finds its own by resolving the
 * folder after `-C` and walking up through the parents. The access of the command and the policy
 * then decide which overrides are recorded. One mutex guards both maps.
 */
#include "git/command/repository_policy.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "git/command/child_environment.hpp"

namespace ovix::git::command {

namespace {

// Resolved folders kept for the next command of the same folder: the commands of a session name
// a handful of them, over and over.
constexpr std::size_t kResolvedKept = 256;

struct Told {
  std::uint64_t load = 0;
  std::shared_ptr<const RepositoryPolicy> policy;
};

struct Policies {
  std::mutex mutex;
  std::map<std::filesystem::path, Told> by_root;
  std::unordered_map<std::string, std::filesystem::path> resolved;
};

Policies& policies() {
  static Policies instance;
  return instance;
}

// Starts at 1, above the 0 of an entry not yet filled.
std::atomic<std::uint64_t> next_load{1};

// `path` with every link and `..` resolved as far as it exists, without a trailing separator.
std::filesystem::path resolve(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) {
    resolved = std::filesystem::absolute(path, error);
    resolved = resolved.lexically_normal();
  }
  // A trailing separator leaves an empty file name: `/a/b/` becomes `/a/b`, while `/` stays.
  // Without this, equal folders could have different keys.
  if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
  return resolved;
}

// The folder a command runs in: the path after its leading `-C`.
const std::string* command_folder(const GitCommand& command) {
  if (command.args.size() < 3 || command.args[1] != "-C") return nullptr;
  return &command.args[2];
}

std::shared_ptr<const RepositoryPolicy> policy_of_folder(const std::string& folder) {
  Policies& all = policies();
  std::filesystem::path resolved;
  {
    std::lock_guard lock(all.mutex);
    // With no policy stored, the lookup ends before touching the file system.
    if (all.by_root.empty()) return nullptr;
    if (auto found = all.resolved.find(folder); found != all.resolved.end()) resolved = found->second;
  }
  // The lock is not held while links are resolved. Two threads may resolve the same folder at
  // once, and emplace then keeps the first result.
  if (resolved.empty()) {
    resolved = resolve(folder);
    std::lock_guard lock(all.mutex);
    if (all.resolved.size() >= kResolvedKept) all.resolved.clear();
    all.resolved.emplace(folder, resolved);
  }
  std::lock_guard lock(all.mutex);
  // The deepest root wins: with policies for `/a` and `/a/b`, a command in `/a/b/c` gets that of
  // `/a/b`. The root directory is its own parent, so the walk must stop there, after looking it
  // up.
  for (std::filesystem::path at = resolved;; at = at.parent_path()) {
    if (auto found = all.by_root.find(at); found != all.by_root.end()) return found->second.policy;
    if (!at.has_relative_path()) return nullptr;
  }
}

}  // namespace

std::uint64_t start_policy_load() { return next_load.fetch_add(1); }

void set_repository_policy(const std::filesystem::path& worktree_root, RepositoryPolicy policy, std::uint64_t load) {
  const std::filesystem::path root = resolve(worktree_root);
  auto shared = std::make_shared<const RepositoryPolicy>(std::move(policy));
  Policies& all = policies();
  std::lock_guard lock(all.mutex);
  Told& told = all.by_root[root];
  // A load that started earlier but finishes later is dropped: once load 5 is stored, load 4
  // changes nothing. An equal number replaces the policy.
  if (told.policy && told.load > load) return;
  told = Told{load, std::move(shared)};
}

std::shared_ptr<const RepositoryPolicy> find_repository_policy(const std::filesystem::path& directory) {
  return policy_of_folder(directory.native());
}

void add_command_settings(platform::EnvironmentChanges& child, const GitCommand& command,
                          std::span<const ConfigOverride> config) {
  // A change gets only the job's own settings, and no policy is looked up.
  if (command.access == GitAccess::Change) {
    add_config_overrides(child, config);
    return;
  }
  const std::string* folder = command_folder(command);
  const auto policy = folder != nullptr ? policy_of_folder(*folder) : nullptr;
  // A folder without a known policy is treated like one whose `trusted` is false.
  const bool untrusted = policy == nullptr || !policy->trusted;
  std::vector<ConfigOverride> settings;
  if (policy != nullptr && untrusted) {
    if (command.access == GitAccess::Read) settings = policy->read_overrides;
    if (command.access == GitAccess::Synchronisation) settings = policy->sync_overrides;
  }
  // The job's settings come last, so they win over a policy override of the same key. Both go in
  // one call because the numbering restarts each time.
  settings.insert(settings.end(), config.begin(), config.end());
  add_config_overrides(child, settings);
  if (untrusted && command.access != GitAccess::Synchronisation) {
    // Git splits the list at colons: an empty one names no protocol, so none is allowed.
    child.set("GIT_ALLOW_PROTOCOL", "");
    // Keeps Git from fetching the missing objects of a partial clone on demand.
    child.set("GIT_NO_LAZY_FETCH", "1");
  }
}

}  // namespace ovix::git::command
