// `config load [--repo PATH] [--depth DEPTH]`: loads the user file found from the environment,
// then, with --repo, the repository's own file; prints the resulting state.
// `config trust PATH [--depth DEPTH]`: trusts the repository under the writer lock and prints the
// reloaded state.
// `config save-preview LAYOUT SCOPE WHITESPACE WORD-WRAP [--depth DEPTH]`: stores the preview
// preferences in the user file and prints the outcome.
// DEPTH is true-color (the default), ansi-256, ansi-16 or no-color.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <sstream>
#include <variant>

#include <fmt/format.h>

#include "config/config_state.hpp"
#include "config/display_text.hpp"
#include "config/keymap_action.hpp"
#include "config/preview_save.hpp"
#include "config/repository_config.hpp"
#include "config/trust.hpp"
#include "config/user_config.hpp"
#include "config/writer_lock.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

using config::display_path;
using config::quoted_value;
using theme::ColorDepth;

// Runs the configuration loading, trust and preview-saving code from the command line and prints
// what comes back. run_config first splits off --repo and --depth through read_options and then
// hands the remaining words to the handler of the action, which checks their number itself.
// Loading and trusting both end in print_state, so their output has the same layout. The two
// writing actions take the writer lock before they call the function that persists.
constexpr std::string_view kUsage =
    "config {load [--repo PATH] | trust PATH | save-preview LAYOUT SCOPE WHITESPACE WORD-WRAP} [--depth DEPTH]";

// The position of a name is the numeric value of its ColorDepth, and the code casts both ways:
// `ansi-16` sits at index 2 and becomes the depth with value 2. Reordering the names changes what
// --depth selects.
constexpr std::array<std::string_view, 4> kDepthNames{"true-color", "ansi-256", "ansi-16", "no-color"};

// Each line of a text on its own output line, escaped; a multi-line report stays readable.
void lines(std::string_view label, const std::string& text) {
  std::istringstream in(text);
  bool first = true;
  // The label goes on the first line only. A two-line text "a", "b" under the label status prints
  // as "status: a" and then "  | b".
  for (std::string l; std::getline(in, l); first = false) {
    std::printf("%s%s\n", first ? fmt::format("{}: ", label).c_str() : "  | ", escape(l).c_str());
  }
  // getline yields nothing for an empty text, so the label is printed here to keep the entry
  // visible.
  if (text.empty()) std::printf("%s: \n", std::string(label).c_str());
}

std::string_view depth_name(ColorDepth depth) { return kDepthNames[static_cast<std::size_t>(depth)]; }

// The names are indexed by the enum's value, so their order has to follow the enum.
std::string_view status_name(config::UserConfigStatus status) {
  static constexpr std::array<std::string_view, 4> kNames{"Loaded", "Missing", "Invalid", "Unavailable"};
  return kNames[static_cast<std::size_t>(status)];
}

std::string_view severity_name(config::DiagnosticSeverity severity) {
  static constexpr std::array<std::string_view, 3> kNames{"Info", "Warning", "Error"};
  return kNames[static_cast<std::size_t>(severity)];
}

// Picks the text by the alternative the variant holds. std::visit needs an overload for each
// alternative, so a newly added state fails to compile until it is described here.
std::string repository_state(const config::RepositoryConfigState& state) {
  struct Describe {
    std::string operator()(const config::RepositoryConfigNone&) const { return "None"; }
    std::string operator()(const config::RepositoryConfigApplied& s) const {
      return fmt::format("Applied repository={} file={}", display_path(s.repository_path), display_path(s.file_path));
    }
    std::string operator()(const config::RepositoryConfigUntrusted& s) const {
      return fmt::format("Untrusted repository={} file={} trust_possible={}", display_path(s.repository_path),
                         display_path(s.file_path), s.trust_possible);
    }
    std::string operator()(const config::RepositoryConfigRejected& s) const {
      return fmt::format("Rejected repository={} file={}", display_path(s.repository_path), display_path(s.file_path));
    }
  };
  return std::visit(Describe{}, state);
}

// Returns the first listed name whose action is equal, so further names for the same action don't
// show; "?" marks an action that has no entry in the list.
std::string action_name(const config::KeymapAction& action) {
  for (const auto& entry : config::bindable_actions()) {
    if (entry.action == action) return std::string(entry.name);
  }
  return "?";
}

void print_state(const config::ConfigState& state) {
  const auto& s = state.settings;
  lines("user_path", state.user_path ? display_path(*state.user_path) : "none");
  lines("user_status", std::string(status_name(state.user_status)));
  lines("repository_config", repository_state(state.repository_config));
  lines("theme", fmt::format("{} depth={}", theme::theme_name(s.theme.id), depth_name(s.theme.depth)));
  lines("color_mode", std::string(config::name_of(s.color_mode)));
  lines("input", fmt::format("mouse-capture={} seamless-pane-controls={}", s.mouse_capture, s.seamless_pane_controls));
  lines("preview", fmt::format("layout={} scope={} whitespace={} word-wrap={}", config::name_of(s.preview.layout),
                               config::name_of(s.preview.scope), config::name_of(s.preview.whitespace),
                               s.preview.word_wrap));
  for (const auto& binding : s.bindings) {
    lines("binding", fmt::format("{} {}", quoted_value(binding.sequence), action_name(binding.action)));
  }
  for (const auto& diagnostic : state.diagnostics) {
    lines("diagnostic", fmt::format("{} {}", severity_name(diagnostic.severity), config::diagnostic_line(diagnostic)));
  }
  const auto status = config::status_text(state);
  // An absent status text is printed as "none", which keeps the line present in every report.
  lines("status", status ? *status : "none");
}

struct Options {
  std::vector<std::string> words;
  std::optional<std::string> repo;
  ColorDepth depth = ColorDepth::TrueColor;
};

// Pulls out --repo and --depth wherever they stand and keeps all other words in order, with or
// without leading dashes. An empty result means a missing value or an unknown depth name. When an
// option is repeated, the last value counts.
std::optional<Options> read_options(std::span<const std::string> args) {
  Options out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--repo" || args[i] == "--depth") {
      if (i + 1 == args.size()) return std::nullopt;
      const std::string& value = args[++i];
      // i already points at the value here, so the option's own name is one place back.
      if (args[i - 1] == "--repo") {
        out.repo = value;
        continue;
      }
      const auto* found = std::find(kDepthNames.begin(), kDepthNames.end(), value);
      if (found == kDepthNames.end()) return std::nullopt;
      // The distance from the start of the table is the enum value: `ansi-256` is found at offset
      // 1.
      out.depth = static_cast<ColorDepth>(found - kDepthNames.begin());
    } else {
      out.words.push_back(args[i]);
    }
  }
  return out;
}

int run_load(const Options& options) {
  if (!options.words.empty()) return usage(kUsage);
  auto loaded = config::load_user_config(config::user_config_path(), options.depth);
  // The trusted entries are printed before the repository step below, which moves the list away.
  for (const auto& entry : loaded.trusted) lines("trusted", quoted_value(entry));
  // Only the state member is moved out; loaded.trusted is a separate member and stays usable for
  // the call below.
  auto state = std::move(loaded.state);
  if (options.repo) {
    state = config::apply_repository_config(std::move(state), std::move(loaded.trusted), *options.repo, options.depth);
  }
  print_state(state);
  return 0;
}

int run_trust(const Options& options) {
  // The repository to trust is the single positional word, so --repo is refused rather than
  // ignored.
  if (options.words.size() != 1 || options.repo) return usage(kUsage);
  // The lock the configuration jobs share; one process here, so it only shows the calling shape.
  config::ConfigWriterLock writer;
  auto held = writer.lock();
  if (!held) return fail(held.error());
  print_state(config::persist_repository_trust(*held, config::user_config_path(), options.depth, options.words[0]));
  return 0;
}

int run_save_preview(const Options& options) {
  const auto& w = options.words;
  // The count is tested first, which keeps w[3] from being read in a shorter list. Only the exact
  // words true and false pass, so the later comparison with "true" is enough to get the flag.
  if (w.size() != 4 || options.repo || (w[3] != "true" && w[3] != "false")) return usage(kUsage);
  const auto layout = config::preview_layout_named(w[0]);
  const auto scope = config::preview_scope_named(w[1]);
  const auto whitespace = config::whitespace_mode_named(w[2]);
  if (!layout || !scope || !whitespace) return usage(kUsage);
  const auto user_path = config::user_config_path();
  // The save needs a real path to write to, whereas loading accepts the optional path as it is.
  // This check comes before the lock is taken.
  if (!user_path) return fail("no writable platform user-config path is available");
  config::ConfigWriterLock writer;
  auto held = writer.lock();
  if (!held) return fail(held.error());
  // held is a local of this function, so it lives through the whole save it is passed to.
  auto saved = config::persist_preview_preferences(*held, *user_path, options.depth,
                                                   {*layout, *scope, *whitespace, w[3] == "true"});
  if (!saved) return fail("could not atomically persist preview preferences: " + saved.error().text);
  lines("saved", display_path(*user_path));
  return 0;
}

int run_config(std::span<const std::string> args) {
  if (args.empty()) return usage(kUsage);
  // Options are read before the action word is looked at, so a bad --depth is a usage error even
  // with an unknown action.
  const auto options = read_options(args.subspan(1));
  if (!options) return usage(kUsage);
  if (args[0] == "load") return run_load(*options);
  if (args[0] == "trust") return run_trust(*options);
  if (args[0] == "save-preview") return run_save_preview(*options);
  return usage(kUsage);
}

const Registrar reg{"config", kUsage, &run_config};

}  // namespace
}  // namespace ovix::probe
