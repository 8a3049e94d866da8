#include "shell/run.hpp"

#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

#include "app/app.hpp"
#include "config/cli.hpp"
#include "config/user_config.hpp"
#include "git/remote/abandoned_packs.hpp"
#include "platform/log.hpp"
#include "platform/process_registry.hpp"
#include "shell/event_loop.hpp"
#include "shell/shell_terminal.hpp"
#include "shell/workers.hpp"
#include "startup/diagnostic_log.hpp"
#include "startup/repository_path.hpp"
#include "tasks/sync_job.hpp"
#include "terminal/color_support.hpp"
#include "terminal/input.hpp"
#include "terminal/modes.hpp"
#include "terminal/ulmar/detect.hpp"
#include "tui/fd_backend.hpp"

namespace ovix::shell {

namespace {

namespace log = platform::log;
using startup::StartupError;

// Git children must not outlive the run: once the workers are gone, every child group still
// registered is ended, before the terminal is given back. A fetch or pull ended that way (the run
// ends on q, or on SIGTERM, SIGHUP, SIGINT or SIGQUIT through the input wait) leaves the pack it
// was receiving, which goes then too; here, and not in a signal handler, since finding it takes
// Git and /proc.
struct ChildGroupsEnder {
  ChildGroupsEnder() = default;
  ChildGroupsEnder(const ChildGroupsEnder&) = delete;
  ChildGroupsEnder& operator=(const ChildGroupsEnder&) = delete;
  ~ChildGroupsEnder() {
    platform::end_all_process_groups(platform::kEndGrace);
    git::remote::remove_packs_of_stopped_receives(tasks::sync_git_settings(), platform::kEndGrace);
  }
};

StartupError terminal_error(platform::IoError error) { return StartupError{StartupError::Terminal{std::move(error)}}; }

}  // namespace

std::expected<void, StartupError> run(int argc, const char* const* argv) {
  const auto started = Clock::now();

  config::CliParse parsed = config::parse_command_line(argc, argv);
  if (auto* answer = std::get_if<config::CliAnswer>(&parsed)) {
    return std::unexpected(StartupError{StartupError::Argument{std::move(*answer)}});
  }
  if (auto* usage = std::get_if<config::CliUsageError>(&parsed)) {
    return std::unexpected(StartupError{StartupError::Argument{std::move(*usage)}});
  }
  const auto& cli = std::get<config::Cli>(parsed);

  if (auto opened = startup::open_diagnostic_log(); !opened) return std::unexpected(opened.error());

  auto repository = startup::repository_path(cli.repo);
  if (!repository) return std::unexpected(repository.error());
  log::write(log::Level::Info, "ovix::startup", "startup validated", {{"repository", *repository}});

  const bool input_is_terminal = ::isatty(STDIN_FILENO) == 1;
  const bool output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  if (!input_is_terminal || !output_is_terminal) return {};

  const auto depth = terminal::detect_color_support();
  const auto config_path = config::user_config_path();
  auto loaded = config::load_user_config(config_path, depth);
  const auto capabilities = terminal::ulmar::detect();
  const auto& settings = loaded.state.settings;
  if (log::enabled(log::Level::Debug, "ovix::shell")) {
    log::write(log::Level::Debug, "ovix::shell", "terminal input configuration",
               {{"mouse_capture", settings.mouse_capture},
                {"seamless_pane_controls", settings.seamless_pane_controls},
                {"pane_navigation", capabilities.pane_navigation},
                {"pane_resize", capabilities.pane_resize}});
  }

  // From here on every object restores what it took when it is dropped; the order of the
  // declarations below is the reverse of the tear-down.
  auto modes = terminal::TerminalModes::open(capabilities, settings.mouse_capture, settings.seamless_pane_controls);
  if (!modes) return std::unexpected(terminal_error(modes.error()));
  std::optional<ShellTerminal> shell;
  // Resizes, SIGTERM, SIGHUP, SIGINT and SIGQUIT reach the loop through the input's self-pipe; it
  // goes just before the modes are left.
  auto input = terminal::Input::open();
  if (!input) return std::unexpected(terminal_error(input.error()));
  shell.emplace(tui::Terminal(std::make_unique<tui::FdBackend>(STDOUT_FILENO)), std::move(*modes), settings.theme,
                capabilities);

  ChildGroupsEnder child_groups;
  Workers workers(config_path, depth);
  app::App app(*repository, std::move(loaded.state));

  auto size = shell->terminal.size();
  if (!size) return std::unexpected(terminal_error(size.error()));
  // The start-up resize only sizes the record: none of its effects is performed.
  (void)app.apply(app::Action{app::Action::Resize{size->width, size->height}});

  LoopState loop = initial_loop_state(app, started);
  auto ended = run_event_loop(loop, app, *shell, workers, *input);
  if (!ended) return std::unexpected(terminal_error(ended.error()));
  return {};
}

}  // namespace ovix::shell
