#pragma once

// The application driven from a script, for the developer probes and the tests: the record built
// as start-up builds it, optionally filled from the real loaders, then one line at a time: an
// action in the notation of `app::describe`, or a `!` command that prints part of the record.
// Every line printed is plain and escaped with the same notation.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/frame_layout.hpp"
#include "config/writer_lock.hpp"
#include "tasks/diff_caches.hpp"
#include "theme/color_depth.hpp"

namespace ovix::app_script {

// The configuration as start-up loads it: the user file found from the environment at `depth`;
// the repository file is not considered.
config::ConfigState startup_config(theme::ColorDepth depth);

// A new record for `worktree` with `config`, resized to the terminal size (effects dropped).
app::App start_app(std::filesystem::path worktree, config::ConfigState config, std::uint16_t width,
                   std::uint16_t height);


// The frame layout of the record at its terminal size, with the natural width it was made with.
struct LayoutReport {
  app::FrameLayout layout;
  std::uint16_t natural_width = 0;
};
LayoutReport layout_of(const app::App& app);

// `name=value` lines of every record field in declaration order, dotted names; with prefixes,
// only the fields at or below one of them. An unknown prefix is an error.
std::expected<std::vector<std::string>, std::string> dump_lines(const app::App& app,
                                                                std::span<const std::string> prefixes);
std::vector<std::string> layout_lines(const app::App& app);
// The footer and palette lists of `pane` (the focused pane when none).
std::vector<std::string> command_lines(const app::App& app, std::optional<app::Pane> pane);

// The effect lines an applied action prints: `#N describe(effect)`, or `(no effects)`.
std::vector<std::string> effect_lines(const app::Effects& effects);

// The result answering a pending diff preparation, from the rest of an `!answer #N` line:
// `diff SPEC` (a prepared diff made by hand) or `failed KIND "TEXT"` (a Git failure class).
std::expected<app::Action, std::string> diff_answer(const app::Effect::PrepareDiff& effect, std::string_view rest);

// Runs script lines against one record. Blank lines and lines starting with `#` are skipped.
// The effects that start work stay pending until performed (`!perform`: the loads and the
// configuration loads, trust writes and preview-preference saves this process can run itself, with
// the effects of their results in turn; `!perform #N` only the Nth) or answered (`!answer`);
// `!pending` lists them.
class ScriptRunner {
 public:
  // A `!name ARGS...` command of a caller (a render probe adds its own): the lines to print, or
  // the reason the line is malformed.
  using Command =
      std::function<std::expected<std::vector<std::string>, std::string>(app::App&, std::span<const std::string>)>;

  // Configuration effects are performed for the user file the record's configuration was loaded
  // from, at `depth`.
  explicit ScriptRunner(app::App& app, theme::ColorDepth depth = theme::ColorDepth::TrueColor);

  app::App& app() { return app_; }
  // The effects waiting to be performed or answered, oldest first.
  const std::vector<app::Effect>& pending() const { return pending_; }

  void add_command(std::string name, Command command);

  // Every pending load, and the loads their results ask for, until none is left; configuration
  // effects stay pending. The lines `!perform` would print.
  std::vector<std::string> perform_loads();

  // One line: the lines it prints, or the reason it is malformed.
  std::expected<std::vector<std::string>, std::string> run_line(std::string_view line);

  // Every line of `in`, printing to `out`; at the first malformed line prints
  // `error: line N: REASON` and returns 1, else 0.
  int run(std::istream& in, std::ostream& out);

 private:
  // Applies a result of pending work: `< ` and the action, then its effects.
  std::vector<std::string> answer(app::Action action);
  std::vector<std::string> apply(app::Effects effects, std::vector<std::string> out);
  std::expected<std::vector<std::string>, std::string> perform(std::string_view rest);
  // Performs pending effect `only`, or else every pending effect `performed` accepts until none is left.
  std::vector<std::string> perform_pending(std::optional<std::size_t> only, bool (*performed)(const app::Effect&));
  std::expected<std::vector<std::string>, std::string> answer_failed(std::string_view rest);
  std::expected<std::vector<std::string>, std::string> shell(std::string_view rest);

  app::App& app_;
  std::optional<std::filesystem::path> user_path_;
  theme::ColorDepth depth_;
  config::ConfigWriterLock writer_lock_;
  tasks::SharedDiffCaches diff_caches_ = tasks::make_diff_caches();  // one for the whole script
  std::map<std::string, Command, std::less<>> commands_;
  std::vector<app::Effect> pending_;
};

// Brings the runner's record to what start-up and the first loads give: `Refresh`, then every
// load and the configuration load it asks for performed in turn (`!perform`), output dropped; what
// cannot be performed here stays pending. The error is the message of a failed repository load.
std::expected<void, std::string> preload(ScriptRunner& runner);

}  // namespace ovix::app_script
