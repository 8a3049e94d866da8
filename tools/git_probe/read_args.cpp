/*
 * Shared command-line parsing for the reading subcommands, with the default settings they start
 * from. Each word is offered first to the Git option parser, then matched against the caller's
 * count options, and otherwise kept as a positional in its original order.
 */
#include "read_args.hpp"

#include <algorithm>

#include "probe.hpp"

namespace ovix::probe {

git::GitSettings history_job_settings() {
  return git::GitSettings{"git", std::chrono::seconds(30), 8 * 1024 * 1024, 64 * 1024};
}

git::GitSettings list_job_settings() {
  return git::GitSettings{"git", std::chrono::seconds(10), 2 * 1024 * 1024, 64 * 1024};
}

std::optional<ReadArgs> parse_read_args(std::span<const std::string> args, const git::GitSettings& defaults,
                                        std::size_t positionals, std::initializer_list<std::string_view> count_options) {
  ReadArgs parsed;
  parsed.options.settings = defaults;
  for (std::size_t i = 0; i < args.size(); ++i) {
    OptionParse shared = parse_git_option(args, i, parsed.options);
    if (shared == OptionParse::Invalid) return std::nullopt;
    if (shared == OptionParse::Taken) continue;
    if (std::find(count_options.begin(), count_options.end(), args[i]) != count_options.end()) {
      if (i + 1 >= args.size()) return std::nullopt;
      auto count = parse_count(args[i + 1]);
      if (!count) return std::nullopt;
      // Stored before the index moves, since args[i] is still the option name here. A repeated
      // option overwrites its earlier count.
      parsed.counts[args[i]] = *count;
      ++i;
      continue;
    }
    parsed.positionals.push_back(args[i]);
  }
  // Checked after the loop because options may stand before, between or after the positionals.
  if (parsed.positionals.size() != positionals) return std::nullopt;
  return parsed;
}

std::string join_escaped(std::span<const std::string> items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes in unescaped and only between items, so an empty list gives an empty
    // string.
    if (i > 0) out += separator;
    out += escape(items[i]);
  }
  return out;
}

}  // namespace ovix::probe
