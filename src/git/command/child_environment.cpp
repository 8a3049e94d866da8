/*
 * Records on a change set what the environment of a Git child loses and gains. Removals come
 * first: the fixed names, then each name already recorded on the child or present in the base
 * environment that falls under a removed name or family in any ASCII case. The settings follow, so
 * GIT_PAGER, which is both removed and set, ends up set. Configuration overrides go in by a
 * separate, later call, because the removal pass would take out the very variables it writes.
 */
#include "git/command/child_environment.hpp"

#include <string>
#include <vector>

namespace ovix::git::command {

namespace {

constexpr std::string_view kConfigCount = "GIT_CONFIG_COUNT";
constexpr std::string_view kConfigKeyPrefix = "GIT_CONFIG_KEY_";
constexpr std::string_view kConfigValuePrefix = "GIT_CONFIG_VALUE_";
constexpr std::string_view kTracePrefix = "GIT_TRACE";

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

// Names are compared without regard to ASCII case, as Git on case-insensitive platforms would
// see them; on Linux this only removes a few extra lower-case spellings Git never reads.
bool is_removed_name(std::string_view name) {
  const std::string upper = ascii_upper(name);
  // The list is all upper case, so folding `name` alone is enough.
  for (std::string_view removed : kRemovedVariables) {
    if (upper == removed) return true;
  }
  return false;
}

}  // namespace

bool is_removed_family(std::string_view name) {
  // Only ASCII letters are folded, so comparing the raw bytes is the same as comparing the name
  // decoded with replacement characters.
  const std::string upper = ascii_upper(name);
  std::string_view u = upper;
  // The count is compared whole and the others as prefixes: git_trace_packet and GIT_CONFIG_KEY_0
  // match, GIT_CONFIG_COUNT_X does not.
  return u == kConfigCount || u.starts_with(kConfigKeyPrefix) || u.starts_with(kConfigValuePrefix) ||
         u.starts_with(kTracePrefix);
}

void configure_environment(platform::EnvironmentChanges& child, bool interactive,
                           std::span<const std::string_view> base) {
  for (std::string_view name : kRemovedVariables) child.remove(name);

  // Names recorded on the child before this call are checked like inherited ones. The list is a
  // separate copy, so removing from the child does not disturb the loop.
  std::vector<std::string> candidates = child.recorded_names();
  for (std::string_view entry : base) candidates.emplace_back(platform::environment_entry_name(entry));
  for (const std::string& name : candidates) {
    if (is_removed_family(name) || is_removed_name(name)) child.remove(name);
  }

  child.set("GIT_OPTIONAL_LOCKS", "0");
  child.set("GIT_PAGER", "cat");
  child.set("PAGER", "cat");
  child.set("LC_ALL", "C");
  child.set("LANG", "C");
  if (interactive) {
    child.set("GIT_TERMINAL_PROMPT", "1");
    child.set("GCM_INTERACTIVE", "Always");
    child.set("SSH_ASKPASS_REQUIRE", "never");
  } else {
    child.set("GIT_TERMINAL_PROMPT", "0");
    child.set("GCM_INTERACTIVE", "Never");
    child.set("SSH_ASKPASS_REQUIRE", "never");
    // Batch mode makes ssh fail instead of asking for a password or passphrase, and the variant
    // below spares Git guessing which options the program takes.
    child.set("GIT_SSH_COMMAND", "ssh -oBatchMode=yes");
    child.set("GIT_SSH_VARIANT", "ssh");
  }
}

void add_config_overrides(platform::EnvironmentChanges& child, std::span<const ConfigOverride> overrides) {
  if (overrides.empty()) return;
  // Git reads the pairs numbered from 0 to one below this count. Numbering restarts at 0 on each
  // call, so all overrides must come in one call.
  child.set(kConfigCount, std::to_string(overrides.size()));
  for (std::size_t i = 0; i < overrides.size(); ++i) {
    child.set(std::string(kConfigKeyPrefix) + std::to_string(i), overrides[i].key);
    child.set(std::string(kConfigValuePrefix) + std::to_string(i), overrides[i].value);
  }
}

void configure_environment(platform::EnvironmentChanges& child, bool interactive) {
  std::vector<std::string_view> base = platform::current_environment();
  configure_environment(child, interactive, base);
}

}  // namespace ovix::git::command
