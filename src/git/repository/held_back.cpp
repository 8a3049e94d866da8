#include "git/repository/held_back.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "git/command/runner.hpp"

namespace ovix::git::repository {

namespace {

constexpr std::string_view kFsmonitor = "core.fsmonitor";
constexpr std::string_view kFilterPrefix = "filter.";
constexpr std::array<std::string_view, 3> kFilterCommands{"clean", "smudge", "process"};

// A value as Git lists it: none for a key written without `=`.
using Value = std::optional<std::string>;

struct Seen {
  std::optional<Value> in_force;
  bool from_repository = false;
  std::optional<Value> users;  // the last value of the system's or the user's files
};

bool is_users_scope(std::string_view scope) { return scope == "system" || scope == "global"; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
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

// The driver name of a filter command key, or nothing for any other key.
std::optional<std::string_view> filter_driver(std::string_view key) {
  if (!key.starts_with(kFilterPrefix)) return std::nullopt;
  const std::size_t dot = key.rfind('.');
  if (dot < kFilterPrefix.size()) return std::nullopt;
  const std::string_view variable = key.substr(dot + 1);
  if (std::ranges::find(kFilterCommands, variable) == kFilterCommands.end()) return std::nullopt;
  return key.substr(kFilterPrefix.size(), dot - kFilterPrefix.size());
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

}  // namespace

bool HeldBack::holds_filter(std::string_view name) const { return std::ranges::find(filters, name) != filters.end(); }

std::optional<HeldBack> held_back_from_listing(std::string_view listing) {
  std::map<std::string, Seen, std::less<>> seen;
  std::vector<std::string> drivers;
  while (!listing.empty()) {
    const std::size_t scope_end = listing.find('\0');
    if (scope_end == std::string_view::npos) return std::nullopt;
    const std::size_t entry_end = listing.find('\0', scope_end + 1);
    if (entry_end == std::string_view::npos) return std::nullopt;
    const std::string_view scope = listing.substr(0, scope_end);
    const std::string_view entry = listing.substr(scope_end + 1, entry_end - scope_end - 1);
    listing.remove_prefix(entry_end + 1);

    const std::size_t newline = entry.find('\n');
    const std::string_view key = entry.substr(0, newline);
    if (scope.empty() || key.empty()) return std::nullopt;
    const auto driver = filter_driver(key);
    if (key != kFsmonitor && !driver) continue;
    // Only a driver the repository's own files name can be held back; listed as they name it.
    if (driver && !is_users_scope(scope) && std::ranges::find(drivers, *driver) == drivers.end()) {
      drivers.emplace_back(*driver);
    }
    const Value value = newline == std::string_view::npos ? Value{} : Value{std::string(entry.substr(newline + 1))};
    Seen& record = seen[std::string(key)];
    record.in_force = value;
    record.from_repository = !is_users_scope(scope);
    if (!record.from_repository) record.users = value;
  }

  HeldBack held;
  if (const auto found = seen.find(kFsmonitor); found != seen.end()) {
    const Seen& fsmonitor = found->second;
    if (repository_changed(fsmonitor) && !is_boolean(*fsmonitor.in_force)) {
      held.fsmonitor = **fsmonitor.in_force;
      held.overrides.push_back({std::string(kFsmonitor), users_text(fsmonitor, "false", "true")});
    }
  }
  for (const std::string& driver : drivers) {
    const auto key_of = [&](std::string_view variable) {
      return std::string(kFilterPrefix) + driver + "." + std::string(variable);
    };
    const bool runs_repository_program = std::ranges::any_of(kFilterCommands, [&](std::string_view command) {
      const auto found = seen.find(key_of(command));
      return found != seen.end() && repository_changed(found->second) && *found->second.in_force &&
             !(*found->second.in_force)->empty();
    });
    if (!runs_repository_program) continue;
    held.filters.push_back(driver);
    for (std::string_view command : kFilterCommands) {
      const auto found = seen.find(key_of(command));
      held.overrides.push_back(
          {key_of(command), found == seen.end() ? std::string() : users_text(found->second, "", "")});
    }
    // A required driver without a command fails every read that meets it.
    held.overrides.push_back({key_of("required"), "false"});
  }
  return held;
}

std::expected<HeldBack, RepositoryError> read_held_back(const GitSettings& settings,
                                                        const platform::CancelToken& cancel,
                                                        const std::filesystem::path& worktree_root) {
  const auto command = GitCommand::make(worktree_root, {"config", "--list", "--show-scope", "--includes", "-z"});
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(RepositoryError::git(std::move(output.error())));
  auto held = held_back_from_listing(output->stdout_bytes);
  if (!held) return std::unexpected(RepositoryError::malformed(kConfigListingMalformed));
  return std::move(*held);
}

}  // namespace ovix::git::repository
