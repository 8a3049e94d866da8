#pragma once

// The environment of every Git child: the user's own environment without the variables that
// would point Git at another repository, index, object store, configuration, editor, pager,
// executable path or SSH program, inject configuration or switch tracing on; with untranslated,
// unpaged output, no optional locks and, outside the interactive hand-off, no prompts.

#include <array>
#include <span>
#include <string_view>

#include "git/command/git_settings.hpp"
#include "platform/environment.hpp"

namespace ovix::git::command {

// Removed by exact name, in this order.
inline constexpr std::array<std::string_view, 38> kRemovedVariables{
    "GIT_ALTERNATE_OBJECT_DIRECTORIES",
    "GIT_ASKPASS",
    "GIT_ATTR_SOURCE",
    "GIT_CEILING_DIRECTORIES",
    "GIT_COMMON_DIR",
    "GIT_CONFIG",
    "GIT_CONFIG_GLOBAL",
    "GIT_CONFIG_NOSYSTEM",
    "GIT_CONFIG_PARAMETERS",
    "GIT_CONFIG_SYSTEM",
    "GIT_DEFAULT_HASH",
    "GIT_DEFAULT_REF_FORMAT",
    "GIT_DIR",
    "GIT_DISCOVERY_ACROSS_FILESYSTEM",
    "GIT_EDITOR",
    "GIT_EXEC_PATH",
    "GIT_EXTERNAL_DIFF",
    "GIT_GLOB_PATHSPECS",
    "GIT_ICASE_PATHSPECS",
    "GIT_INDEX_FILE",
    "GIT_INDEX_VERSION",
    "GIT_LITERAL_PATHSPECS",
    "GIT_NOGLOB_PATHSPECS",
    "GIT_NO_REPLACE_OBJECTS",
    "GIT_OBJECT_DIRECTORY",
    "GIT_PAGER",
    "GIT_QUARANTINE_PATH",
    "GIT_REPLACE_REF_BASE",
    "GIT_SEQUENCE_EDITOR",
    "GIT_SHALLOW_FILE",
    "GIT_SSH",
    "GIT_SSH_COMMAND",
    "GIT_SSH_VARIANT",
    "GIT_TEMPLATE_DIR",
    "GIT_NAMESPACE",
    "GIT_WORK_TREE",
    "PAGER",
    "SSH_ASKPASS",
};

// Whether a variable name falls under the removed families (GIT_CONFIG_COUNT, GIT_CONFIG_KEY_*,
// GIT_CONFIG_VALUE_*, GIT_TRACE*), compared without regard to ASCII case.
bool is_removed_family(std::string_view name);

// Records on `child` the removals and settings above, against this process's environment
// (`base`, "NAME=VALUE" entries, as the system lists them). Starts nothing and cannot fail.
// Non-interactive: prompts off, SSH in batch mode. Interactive (the terminal hand-off): prompts
// on, Git's default SSH program.
void configure_environment(platform::EnvironmentChanges& child, bool interactive,
                           std::span<const std::string_view> base);
// The same against this process's current environment.
void configure_environment(platform::EnvironmentChanges& child, bool interactive);

// Records `overrides` on `child` as GIT_CONFIG_COUNT, GIT_CONFIG_KEY_n and GIT_CONFIG_VALUE_n, in
// order (a later one of the same key wins, as in Git); nothing when there are none. Call after
// configure_environment, which removes the user's own variables of that family.
void add_config_overrides(platform::EnvironmentChanges& child, std::span<const ConfigOverride> overrides);

}  // namespace ovix::git::command
