// `push-porcelain STDOUT_FILE --exit N [--stderr FILE]`: reads saved `push --porcelain` output as
// the executor would after Git exited with N, and prints the result block of the running push
// subcommands.
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "git/remote/push_porcelain.hpp"
#include "git_options.hpp"
#include "probe.hpp"
#include "sync_print.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "push-porcelain STDOUT_FILE --exit N [--stderr FILE]";

std::optional<std::string> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run_push_porcelain(std::span<const std::string> args) {
  std::optional<std::string> out_file;
  std::optional<std::string> err_file;
  std::optional<std::uint64_t> exit_code;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--exit" && i + 1 < args.size()) {
      exit_code = parse_count(args[++i]);
      if (!exit_code || *exit_code > 255) return usage(kUsage);
    } else if (args[i] == "--stderr" && i + 1 < args.size()) {
      err_file = args[++i];
    } else if (!out_file) {
      out_file = args[i];
    } else {
      return usage(kUsage);
    }
  }
  if (!out_file || !exit_code) return usage(kUsage);
  const auto out = slurp(*out_file);
  if (!out) return fail("cannot read " + *out_file);
  const auto err = err_file ? slurp(*err_file) : std::optional<std::string>(std::string{});
  if (!err) return fail("cannot read " + *err_file);

  // The request only travels into the result; a plain push of main stands for it.
  auto request = git::remote::SyncRequest::push(
      1, ".", ".", 1, git::repository::HeadState{git::repository::HeadState::Branch{"main", std::string(40, '0')}},
      git::remote::PushTarget{"origin", "refs/heads/main", std::nullopt, false});
  if (!request) return fail(request.error().display());
  return print_sync_result(git::remote::parse_push_porcelain(
      *request, git::remote::PushOutput{.stdout_bytes = *out,
                                        .stderr_bytes = *err,
                                        .exit_code = static_cast<std::int32_t>(*exit_code),
                                        .stderr_truncated = false}));
}

const Registrar reg{"push-porcelain", kUsage, &run_push_porcelain};

}  // namespace
}  // namespace ovix::probe
