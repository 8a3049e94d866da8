// `ovix-app-probe script [--repo PATH] [--size WxH] [--depth truecolor|ansi256|ansi16|none]
// [--preload] [FILE]`: builds the application record as start-up does and runs a script of
// actions and `!` commands against it (see app_script/app_script.hpp).
#include <signal.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_script/app_script.hpp"
#include "app_script/value_syntax.hpp"
#include "platform/fatal_signals.hpp"
#include "terminal/color_support.hpp"

namespace {

using ovix::theme::ColorDepth;

constexpr std::string_view kUsage =
    "usage: ovix-app-probe script [--repo PATH] [--size WxH] [--depth truecolor|ansi256|ansi16|none] "
    "[--preload] [FILE]\n";

// The values used when an option is absent. Without a depth the terminal is asked, and without a
// file the script comes from standard input.
struct Options {
  std::filesystem::path repo = ".";
  std::uint16_t width = 80;
  std::uint16_t height = 24;
  std::optional<ColorDepth> depth;
  bool preload = false;
  std::optional<std::string> file;
};

// Reads a whole decimal number of at most 65535. "80" gives 80; "", "+80", "80a" and "70000" give
// nothing, the last because from_chars reports it as out of range. Zero is accepted.
std::optional<std::uint16_t> dimension(std::string_view text) {
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<Options> read_options(const std::vector<std::string_view>& args) {
  // The index found here is cast to ColorDepth, so the order must match the enumerators.
  static constexpr std::array<std::string_view, 4> kDepths = {"truecolor", "ansi256", "ansi16", "none"};
  if (args.empty() || args[0] != "script") return std::nullopt;
  Options out;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool takes_value = arg == "--repo" || arg == "--size" || arg == "--depth";
    // An option that needs a value cannot come last. Checking it here keeps each ++i below within
    // the arguments.
    if (takes_value && i + 1 == args.size()) return std::nullopt;
    if (arg == "--repo") {
      out.repo = std::string(args[++i]);
    } else if (arg == "--size") {
      const std::string_view size = args[++i];
      // Splits at the first x: "80x24" gives 80 and 24, while "80x24x1" leaves "24x1", which
      // dimension rejects.
      const auto x = size.find('x');
      if (x == std::string_view::npos) return std::nullopt;
      const auto width = dimension(size.substr(0, x));
      const auto height = dimension(size.substr(x + 1));
      if (!width || !height) return std::nullopt;
      out.width = *width;
      out.height = *height;
    } else if (arg == "--depth") {
      const auto* found = std::find(kDepths.begin(), kDepths.end(), args[++i]);
      if (found == kDepths.end()) return std::nullopt;
      out.depth = static_cast<ColorDepth>(found - kDepths.begin());
    } else if (arg == "--preload") {
      out.preload = true;
    } else if (!arg.starts_with("--") && !out.file) {
      // One script file is allowed; a second one, or an unknown argument starting with two dashes,
      // ends in the usage message.
      out.file = std::string(arg);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

// Returns 2 for bad arguments, 1 when preloading or opening the script fails, and otherwise what
// the runner returns. SIGPIPE is ignored so that writing to a closed pipe fails as an error
// instead of ending the process.
int main(int argc, char** argv) {
  using namespace ovix;
  ::signal(SIGPIPE, SIG_IGN);
  // Terminated, interrupted or crashing, the probe takes the Git children it runs with it.
  platform::kill_process_groups_on_fatal_signals();
  const auto options = read_options(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!options) {
    // fputs needs a terminating null, which data() has here because kUsage views a whole string
    // literal.
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  // The argument of value_or is evaluated first, so the terminal is examined even when a depth was
  // given.
  const ColorDepth depth = options->depth.value_or(terminal::detect_color_support());
  app::App app =
      app_script::start_app(options->repo, app_script::startup_config(depth), options->width, options->height);
  app_script::ScriptRunner runner(app, depth);
  if (options->preload) {
    // Preloading happens before any of the script is read, and a failure is printed to standard
    // output, where the script's own output goes.
    if (auto loaded = app_script::preload(runner); !loaded) {
      std::cout << "error: preload: " << app::syntax::quote_text(loaded.error()) << '\n';
      return 1;
    }
  }
  if (!options->file) return runner.run(std::cin, std::cout);
  std::ifstream in(*options->file, std::ios::binary);
  if (!in) {
    std::cout << "error: cannot read " << app::syntax::quote_text(*options->file) << '\n';
    return 1;
  }
  return runner.run(in, std::cout);
}
