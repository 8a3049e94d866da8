#include "git/repository/held_back.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <map>

#include "git/command/runner.hpp"
#include "platform/side_by_side.hpp"

namespace ovix::git::repository {

namespace {

constexpr std::string_view kFsmonitor = "core.fsmonitor";
constexpr std::string_view kFilterPrefix = "filter.";
constexpr std::array<std::string_view, 3> kFilterCommands{"clean", "smudge", "process"};
constexpr std::string_view kRemotePrefix = "remote.";
constexpr std::string_view kUrlPrefix = "url.";
constexpr std::string_view kExtAllow = "protocol.ext.allow";
constexpr std::string_view kProtocolAllow = "protocol.allow";
constexpr std::string_view kExtScheme = "ext::";
constexpr std::string_view kFileOrigin = "file:";
constexpr std::string_view kGitlinkMode = "160000 ";
// The index listing of a very large working tree; only its submodules are kept.
constexpr std::size_t kIndexListingLimit = std::size_t{1} << 30;
// How many submodules of one folder are listed at the same time.
constexpr std::size_t kSubmoduleLanes = 8;

// A remote's transport command and the program Git runs when none is set.
struct TransportCommand {
  std::string_view variable;
  std::string_view git_default;
};
constexpr std::array<TransportCommand, 2> kTransportCommands{{
    {"uploadpack", "git-upload-pack"},
    {"receivepack", "git-receive-pack"},
}};

// A value as Git lists it: none for a key written without `=`.
using Value = std::optional<std::string>;

struct Seen {
  std::optional<Value> in_force;
  bool from_repository = false;
  std::string origin;          // of the value in force, as HeldBack::Setting::origin
  std::optional<Value> users;  // the last value of the system's or the user's files
};

bool is_users_scope(std::string_view scope) { return scope == "system" || scope == "global"; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

bool starts_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// Whether Git reads the value as a boolean. Git also takes integers with a unit suffix or in
// another base; those count as programs here, which only holds back a little more.
bool is_boolean(const Value& value) {
  if (!value) return true;
  const std::string_view text = *value;
  for (std::string_view word : {"", "true", "yes", "on", "false", "no", "off"}) {
    if (equals_ignoring_case(text, word)) return true;
  }
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return false;
  int parsed = 0;
  const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), parsed);
  return error == std::errc{} && end == text.data() + text.size();
}

// The subsection of a key "<section>.<subsection>.<variable>" with the given section prefix and
// the variable, or nothing for another key.
struct Subsection {
  std::string_view name;
  std::string_view variable;
};
std::optional<Subsection> subsection(std::string_view key, std::string_view prefix) {
  if (!key.starts_with(prefix)) return std::nullopt;
  const std::size_t dot = key.rfind('.');
  if (dot < prefix.size()) return std::nullopt;
  return Subsection{key.substr(prefix.size(), dot - prefix.size()), key.substr(dot + 1)};
}

// The driver name of a filter command key, or nothing for any other key.
std::optional<std::string_view> filter_driver(std::string_view key) {
  const auto found = subsection(key, kFilterPrefix);
  if (!found || std::ranges::find(kFilterCommands, found->variable) == kFilterCommands.end()) return std::nullopt;
  return found->name;
}

// The transport command a remote's key sets, or nothing for any other key.
const TransportCommand* transport_command(std::string_view key) {
  const auto found = subsection(key, kRemotePrefix);
  if (!found || found->name.empty()) return nullptr;
  const auto* command = std::ranges::find(kTransportCommands, found->variable, &TransportCommand::variable);
  return command == kTransportCommands.end() ? nullptr : &*command;
}

// Whether the record has Git reach a remote through an `ext::` URL: a remote's URL, or a rewrite
// of other URLs into one.
bool names_ext_url(std::string_view key, const Value& value) {
  if (const auto remote = subsection(key, kRemotePrefix); remote && !remote->name.empty()) {
    return (remote->variable == "url" || remote->variable == "pushurl") && value &&
           starts_ignoring_case(*value, kExtScheme);
  }
  const auto rewrite = subsection(key, kUrlPrefix);
  return rewrite && (rewrite->variable == "insteadof" || rewrite->variable == "pushinsteadof") &&
         starts_ignoring_case(rewrite->name, kExtScheme);
}

// Whether the key matters to what is held back.
bool is_tracked(std::string_view key) {
  return key == kFsmonitor || key == kExtAllow || key == kProtocolAllow || filter_driver(key) ||
         transport_command(key) != nullptr;
}

// Whether the value in force comes from the repository, and differs from the user's.
bool repository_changed(const Seen& seen) {
  return seen.in_force && seen.from_repository && seen.in_force != seen.users;
}

// The user's value as an override: `unset` when the user's files do not set the key, `bare` when
// they write it without a value (the environment cannot carry "no value").
std::string users_text(const Seen& seen, std::string_view unset, std::string_view bare) {
  if (!seen.users) return std::string(unset);
  if (!*seen.users) return std::string(bare);
  return **seen.users;
}

using SeenMap = std::map<std::string, Seen, std::less<>>;

const Seen* find_seen(const SeenMap& seen, std::string_view key) {
  const auto found = seen.find(key);
  return found == seen.end() ? nullptr : &found->second;
}

HeldBack::Setting setting_of(std::string_view key, const Seen& seen) {
  return {std::string(key), seen.in_force->value_or(std::string()), seen.origin};
}

// Whether a `protocol.*.allow` policy lets the transport run for ovix's Git, which is the user's.
bool policy_runs(const std::optional<Value>& policy) {
  return policy && *policy && (**policy == "always" || **policy == "user");
}

// The `ext` transport: Git runs it when `protocol.ext.allow`, else `protocol.allow`, says so. Held
// back when it could run and the repository allows it or names one of its URLs.
void hold_back_ext(const SeenMap& seen, std::vector<HeldBack::Setting> urls, HeldBack& held) {
  const Seen* ext = find_seen(seen, kExtAllow);
  const Seen* any = find_seen(seen, kProtocolAllow);
  const auto [deciding_key, deciding] =
      (ext != nullptr && ext->in_force) ? std::pair{kExtAllow, ext} : std::pair{kProtocolAllow, any};
  if (deciding == nullptr || !policy_runs(deciding->in_force)) return;
  std::optional<Value> users;
  if (ext != nullptr && ext->users) {
    users = ext->users;
  } else if (any != nullptr) {
    users = any->users;
  }
  const bool repository_allows = deciding->from_repository && !policy_runs(users);
  if (!repository_allows && urls.empty()) return;
  if (repository_changed(*deciding)) held.settings.push_back(setting_of(deciding_key, *deciding));
  held.settings.insert(held.settings.end(), std::make_move_iterator(urls.begin()), std::make_move_iterator(urls.end()));
  held.sync_overrides.push_back({std::string(kExtAllow), "never"});
}

}  // namespace

bool HeldBack::holds_filter(std::string_view name) const { return std::ranges::find(filters, name) != filters.end(); }

bool HeldBack::holds_submodule_transports() const {
  // Every setting but `core.fsmonitor` and the filters' is a transport's.
  return std::ranges::any_of(submodules, [](const Submodule& submodule) {
    return std::ranges::any_of(submodule.settings, [](const Setting& setting) {
      return setting.key != kFsmonitor && !filter_driver(setting.key);
    });
  });
}

std::optional<HeldBack> held_back_from_listing(std::string_view listing) {
  SeenMap seen;
  std::vector<std::string> drivers;
  std::vector<std::string> transports;  // the transport command keys, as first listed
  std::vector<HeldBack::Setting> ext_urls;
  std::map<std::string, std::string, std::less<>> scope_files;  // each scope's own file
  while (!listing.empty()) {
    std::array<std::string_view, 3> fields;  // scope, origin, key and value
    for (std::string_view& field : fields) {
      const std::size_t end = listing.find('\0');
      if (end == std::string_view::npos) return std::nullopt;
      field = listing.substr(0, end);
      listing.remove_prefix(end + 1);
    }
    const auto [scope, origin, entry] = fields;
    const std::size_t newline = entry.find('\n');
    const std::string_view key = entry.substr(0, newline);
    if (scope.empty() || origin.empty() || key.empty()) return std::nullopt;
    const std::string& own_file = scope_files.try_emplace(std::string(scope), origin).first->second;
    const bool from_repository = !is_users_scope(scope);
    const auto driver = filter_driver(key);
    const Value value = newline == std::string_view::npos ? Value{} : Value{std::string(entry.substr(newline + 1))};
    std::string shown_origin;
    if (origin != own_file) shown_origin = origin.starts_with(kFileOrigin) ? origin.substr(kFileOrigin.size()) : origin;
    if (from_repository && names_ext_url(key, value)) {
      ext_urls.push_back({std::string(key), value.value_or(std::string()), shown_origin});
    }
    if (!is_tracked(key)) continue;
    // Only a driver the repository's own files name can be held back; listed as they name it.
    if (driver && from_repository && std::ranges::find(drivers, *driver) == drivers.end()) {
      drivers.emplace_back(*driver);
    }
    if (transport_command(key) != nullptr && std::ranges::find(transports, key) == transports.end()) {
      transports.emplace_back(key);
    }
    Seen& record = seen[std::string(key)];
    record.in_force = value;
    record.from_repository = from_repository;
    record.origin = std::move(shown_origin);
    if (!record.from_repository) record.users = value;
  }

  HeldBack held;
  if (const Seen* fsmonitor = find_seen(seen, kFsmonitor)) {
    if (repository_changed(*fsmonitor) && !is_boolean(*fsmonitor->in_force)) {
      held.fsmonitor = **fsmonitor->in_force;
      held.overrides.push_back({std::string(kFsmonitor), users_text(*fsmonitor, "false", "true")});
      held.settings.push_back(setting_of(kFsmonitor, *fsmonitor));
    }
  }
  for (const std::string& driver : drivers) {
    const auto key_of = [&](std::string_view variable) {
      return std::string(kFilterPrefix) + driver + "." + std::string(variable);
    };
    // The commands the repository sets that run something.
    std::vector<HeldBack::Setting> commands;
    for (std::string_view command : kFilterCommands) {
      const std::string key = key_of(command);
      const Seen* found = find_seen(seen, key);
      if (found != nullptr && repository_changed(*found) && *found->in_force && !(*found->in_force)->empty()) {
        commands.push_back(setting_of(key, *found));
      }
    }
    if (commands.empty()) continue;
    held.filters.push_back(driver);
    held.settings.insert(held.settings.end(), commands.begin(), commands.end());
    for (std::string_view command : kFilterCommands) {
      const Seen* found = find_seen(seen, key_of(command));
      held.overrides.push_back({key_of(command), found == nullptr ? std::string() : users_text(*found, "", "")});
    }
    // A required driver without a command fails every read that meets it.
    held.overrides.push_back({key_of("required"), "false"});
  }
  for (const std::string& key : transports) {
    const Seen& found = *find_seen(seen, key);
    const std::string_view git_default = transport_command(key)->git_default;
    if (!repository_changed(found) || !*found.in_force || **found.in_force == git_default) continue;
    held.settings.push_back(setting_of(key, found));
    held.transport_commands.push_back({key, users_text(found, git_default, git_default)});
  }
  hold_back_ext(seen, std::move(ext_urls), held);
  return held;
}

std::optional<std::vector<std::string>> gitlinks_from_listing(std::string_view listing) {
  std::vector<std::string> paths;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view record = listing.substr(0, end);
    listing.remove_prefix(end + 1);
    // "mode SP object SP stage TAB path"
    const std::size_t tab = record.find('\t');
    if (tab == std::string_view::npos || tab + 1 == record.size()) return std::nullopt;
    if (!record.starts_with(kGitlinkMode)) continue;
    const std::string_view path = record.substr(tab + 1);
    // A conflicted submodule is listed once per stage, one after another.
    if (paths.empty() || paths.back() != path) paths.emplace_back(path);
  }
  return paths;
}

std::expected<HeldBack, RepositoryError> read_own_held_back(const GitSettings& settings,
                                                            const platform::CancelToken& cancel,
                                                            const std::filesystem::path& worktree) {
  const auto command =
      GitCommand::make(worktree, {"config", "--list", "--show-scope", "--show-origin", "--includes", "-z"})
          .as(GitAccess::ConfigListing);
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(RepositoryError::git(std::move(output.error())));
  auto held = held_back_from_listing(output->stdout_bytes);
  if (!held) return std::unexpected(RepositoryError::malformed(kConfigListingMalformed));
  return std::move(*held);
}

namespace {

void add_overrides(std::vector<ConfigOverride>& into, const std::vector<ConfigOverride>& overrides) {
  for (const ConfigOverride& item : overrides) {
    const bool known = std::ranges::any_of(into, [&](const ConfigOverride& o) { return o.key == item.key; });
    if (!known) into.push_back(item);
  }
}

// Whether Git would enter the submodule at `path`: a folder (not a link) holding `.git`.
bool checked_out(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::symlink_status(path, error)) &&
         std::filesystem::exists(std::filesystem::symlink_status(path / ".git", error));
}

std::expected<bool, RepositoryError> hold_back_submodules(const GitSettings& settings,
                                                          const platform::CancelToken& cancel,
                                                          const std::filesystem::path& worktree,
                                                          const std::string& prefix,
                                                          const std::vector<ConfigOverride>& in_force, HeldBack& held);

// One submodule and those inside it: what its own configuration names, then its own submodules
// with that held back as well.
std::expected<void, RepositoryError> hold_back_submodule(const GitSettings& settings,
                                                         const platform::CancelToken& cancel,
                                                         const std::filesystem::path& submodule,
                                                         const std::string& name,
                                                         const std::vector<ConfigOverride>& in_force, HeldBack& held) {
  auto own = read_own_held_back(settings, cancel, submodule);
  if (!own) return std::unexpected(std::move(own.error()));
  if (!own->empty()) held.submodules.push_back({name, own->fsmonitor, own->filters, own->settings});
  add_overrides(held.overrides, own->overrides);
  add_overrides(held.sync_overrides, own->sync_overrides);
  std::vector<ConfigOverride> nested_in_force = in_force;
  add_overrides(nested_in_force, own->overrides);
  auto nested = hold_back_submodules(settings, cancel, submodule, name + "/", nested_in_force, held);
  if (!nested) return std::unexpected(std::move(nested.error()));
  return {};
}

// Goes into the checked-out submodules of `worktree` (at `prefix` from the superproject's root),
// adding to `held` what each one's configuration names, in the index's order. The index is read
// with `in_force` (what is held back for `worktree`), as reading it may consult the fsmonitor
// hook. The submodules are listed side by side, in up to kSubmoduleLanes lanes. Whether the
// index of `worktree` holds any submodule at all, checked out or not.
std::expected<bool, RepositoryError> hold_back_submodules(const GitSettings& settings,
                                                          const platform::CancelToken& cancel,
                                                          const std::filesystem::path& worktree,
                                                          const std::string& prefix,
                                                          const std::vector<ConfigOverride>& in_force, HeldBack& held) {
  auto command = GitCommand::make(worktree, {"ls-files", "--stage", "-z"});
  command.stdout_limit_override = kIndexListingLimit;
  auto output = run(with_config(settings, in_force), command, cancel);
  if (!output) return std::unexpected(RepositoryError::git(std::move(output.error())));
  const auto gitlinks = gitlinks_from_listing(output->stdout_bytes);
  if (!gitlinks) return std::unexpected(RepositoryError::malformed(kSubmoduleListingMalformed));
  std::vector<std::string> entered;
  for (const std::string& path : *gitlinks) {
    if (checked_out(worktree / path)) entered.push_back(path);
  }
  if (entered.empty()) return !gitlinks->empty();

  std::vector<std::expected<HeldBack, RepositoryError>> parts(entered.size());
  const std::size_t lanes = std::min(entered.size(), kSubmoduleLanes);
  std::vector<std::function<void()>> tasks;
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    tasks.emplace_back([&, lane] {
      for (std::size_t i = lane; i < entered.size(); i += lanes) {
        HeldBack part;
        auto done = hold_back_submodule(settings, cancel, worktree / entered[i], prefix + entered[i], in_force, part);
        parts[i] =
            done ? std::expected<HeldBack, RepositoryError>(std::move(part)) : std::unexpected(std::move(done.error()));
      }
    });
  }
  platform::run_side_by_side(tasks);
  for (auto& part : parts) {
    if (!part) return std::unexpected(std::move(part.error()));
    held.submodules.insert(held.submodules.end(), part->submodules.begin(), part->submodules.end());
    add_overrides(held.overrides, part->overrides);
    add_overrides(held.sync_overrides, part->sync_overrides);
  }
  return true;
}

}  // namespace

std::expected<bool, RepositoryError> add_submodules_held_back(const GitSettings& settings,
                                                              const platform::CancelToken& cancel,
                                                              const std::filesystem::path& worktree_root,
                                                              HeldBack& held) {
  const std::vector<ConfigOverride> in_force = held.overrides;
  auto any_submodule = hold_back_submodules(settings, cancel, worktree_root, "", in_force, held);
  if (any_submodule) held.index_has_submodule = *any_submodule;
  return any_submodule;
}

std::expected<HeldBack, RepositoryError> read_held_back(const GitSettings& settings,
                                                        const platform::CancelToken& cancel,
                                                        const std::filesystem::path& worktree_root) {
  auto held = read_own_held_back(settings, cancel, worktree_root);
  if (!held) return held;
  if (auto submodules = add_submodules_held_back(settings, cancel, worktree_root, *held); !submodules) {
    return std::unexpected(std::move(submodules.error()));
  }
  return held;
}

}  // namespace ovix::git::repository
