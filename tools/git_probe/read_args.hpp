#pragma once

// Command line of the probe subcommands that read the repository: positional words, the shared
// Git options and a few named counts. Any other word is positional, so an object id that looks
// like an option ("--output=x") reaches the loader as it stands.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git_options.hpp"

namespace ovix::probe {

struct ReadArgs {
  GitOptions options;
  std::vector<std::string> positionals;
  std::map<std::string, std::uint64_t, std::less<>> counts;  // by option name, e.g. "--offset"
};

// The settings of the history, details and changed-paths jobs: 30 s, 8 MiB, 64 KiB.
git::GitSettings history_job_settings();
// The settings of the refs and stash jobs: 10 s, 2 MiB, 64 KiB.
git::GitSettings list_job_settings();

// nullopt when an option lacks its value or the number of positionals is not `positionals`.
std::optional<ReadArgs> parse_read_args(std::span<const std::string> args, const git::GitSettings& defaults,
                                        std::size_t positionals,
                                        std::initializer_list<std::string_view> count_options = {});

// `items` joined with `separator`, each escaped.
std::string join_escaped(std::span<const std::string> items, std::string_view separator);

}  // namespace ovix::probe
