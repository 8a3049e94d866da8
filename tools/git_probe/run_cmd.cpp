// `run REPO [options] -- ARGS`: runs one Git command through the supervised runner and prints
// what came back (lengths and flags), or "error: <display text>".
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "git/command/runner.hpp"
#include "git_options.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

// Builds one Git command from the command line, runs it once and reports sizes and flags instead
// of the output itself. Words before "--" configure the probe and the runner, and words after it
// belong to Git. Option values are gathered in locals first and applied to the command only when
// the whole line has been accepted, so a usage error has no side effects. The cancel token is
// prepared before the run, either already cancelled or handed to a timer.
constexpr const char* kUsage =
    "run REPO [--program P] [--timeout-ms N] [--stdout-limit N] [--stderr-limit N] [--stdout-override N] "
    "[--allow-stdout-truncation] [--allow-stderr-truncation] [--accept 0,128] [--stdin-file F] [--progress] "
    "[--cancel-after-ms N] [--cancel-before] -- ARGS";

// Splits on commas and insists that each piece is a complete number. "0,128" yields 0, then 128
// once no comma is left. "0," leaves an empty last piece and is refused, as are "12x", where
// parsing stops early, and a value too large for 32 bits.
std::optional<std::vector<std::int32_t>> parse_codes(std::string_view text) {
  std::vector<std::int32_t> codes;
  while (true) {
    std::size_t comma = text.find(',');
    // With no comma left, find returns npos and substr takes all the remaining text.
    std::string_view piece = text.substr(0, comma);
    std::int32_t code = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), code);
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    codes.push_back(code);
    if (comma == std::string_view::npos) return codes;
    text.remove_prefix(comma + 1);
  }
}

const char* flag(bool value) { return value ? "true" : "false"; }

int run_git(std::span<const std::string> args) {
  GitOptions options;
  options.settings = git::GitSettings{"git", std::chrono::seconds(30), 16 * 1024 * 1024, 64 * 1024};
  std::optional<std::string> repo;
  std::optional<std::size_t> stdout_override;
  std::optional<std::vector<std::int32_t>> accepted;
  std::optional<std::string> stdin_file;
  bool allow_stdout = false, allow_stderr = false, progress = false, cancel_before = false;
  std::vector<std::string> git_args;

  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    // A reference to the option word itself, so it still names the option after the index has
    // moved on to the value.
    const std::string& a = args[i];
    // Tested before the option parsers, so Git's own options after the separator are never read as
    // probe options. The break leaves the index on "--", which the check after the loop uses to
    // tell that the separator was present.
    if (a == "--") {
      git_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    OptionParse shared = parse_git_option(args, i, options);
    if (shared == OptionParse::Invalid) return usage(kUsage);
    if (shared == OptionParse::Taken) continue;
    // Moves the shared index onto the value, so the loop's own increment then steps past it. When
    // no word follows, the index stays and the result is empty.
    auto count_value = [&]() -> std::optional<std::uint64_t> {
      return i + 1 < args.size() ? parse_count(args[++i]) : std::nullopt;
    };
    if (a == "--stdout-limit" || a == "--stderr-limit" || a == "--stdout-override") {
      auto n = count_value();
      if (!n) return usage(kUsage);
      if (a == "--stdout-limit") options.settings.stdout_limit = *n;
      if (a == "--stderr-limit") options.settings.stderr_limit = *n;
      if (a == "--stdout-override") stdout_override = *n;
    } else if (a == "--accept") {
      // The assignment inside the condition both stores the parsed codes and tests whether parsing
      // succeeded.
      if (i + 1 >= args.size() || !(accepted = parse_codes(args[++i]))) return usage(kUsage);
    } else if (a == "--stdin-file") {
      if (i + 1 >= args.size()) return usage(kUsage);
      stdin_file = args[++i];
    } else if (a == "--allow-stdout-truncation") {
      allow_stdout = true;
    } else if (a == "--allow-stderr-truncation") {
      allow_stderr = true;
    } else if (a == "--progress") {
      progress = true;
    } else if (a == "--cancel-before") {
      cancel_before = true;
    } else if (!repo && !a.starts_with("--")) {
      repo = a;
    } else {
      return usage(kUsage);
    }
  }
  // The index reaches the end only when no "--" was found. A separator with nothing after it is
  // accepted and gives an empty argument list.
  if (!repo || i >= args.size()) return usage(kUsage);

  git::GitCommand command = git::GitCommand::make(*repo, std::move(git_args));
  command.stdout_limit_override = stdout_override;
  command.allow_stdout_truncation = allow_stdout;
  command.allow_stderr_truncation = allow_stderr;
  // Applied only when --accept was given; otherwise the command keeps the exit codes it was made
  // with.
  if (accepted) command = std::move(command).with_accepted_exit_codes(*accepted);
  if (stdin_file) {
    std::ifstream in(*stdin_file, std::ios::binary);
    if (!in) return fail("cannot read " + *stdin_file);
    command = std::move(command).with_stdin(std::string(std::istreambuf_iterator<char>(in), {}));
  }

  platform::CancelToken cancel;
  // Done before the timer starts and before the run, so the runner receives a token that is
  // already cancelled.
  if (cancel_before) cancel.cancel();
  CancelTimer timer(options, cancel);
  // Counts the bytes handed to the progress callback, and stays 0 when --progress was not given
  // because the plain run has no callback.
  std::size_t progress_bytes = 0;
  auto result = progress ? git::run_with_progress(options.settings, command, cancel,
                                                  [&](std::string_view chunk) { progress_bytes += chunk.size(); })
                         : git::run(options.settings, command, cancel);
  if (!result) return fail(result.error().display());
  std::printf("exit_code=%d\n", result->exit_code);
  std::printf("stdout_len=%zu\n", result->stdout_bytes.size());
  std::printf("stderr_len=%zu\n", result->stderr_bytes.size());
  std::printf("stdout_truncated=%s\n", flag(result->stdout_truncated));
  std::printf("stderr_truncated=%s\n", flag(result->stderr_truncated));
  std::printf("progress_bytes=%zu\n", progress_bytes);
  return 0;
}

const Registrar reg{"run", kUsage, &run_git};

}  // namespace
}  // namespace ovix::probe
