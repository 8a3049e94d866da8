// `relay [--limit N]`: relays standard input to standard error as the terminal hand-off relays
// Git's diagnostics (credentials redacted, control characters as U+FFFD), then prints `kept=`
// (escaped) and `truncated=`; a failed relay prints `error=`.
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "git/remote/interactive_sync.hpp"
#include "git_options.hpp"
#include "platform/standard_error.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "relay [--limit N]";

class ErrorStream final : public git::remote::DiagnosticWriter {
 public:
  bool write(std::string_view bytes) override { return platform::write_standard_error(bytes); }
  bool flush() override { return true; }
};

int run_relay(std::span<const std::string> args) {
  std::size_t limit = git::remote::kKeptDiagnostics;
  if (args.size() == 2 && args[0] == "--limit") {
    const auto parsed = parse_count(args[1]);
    if (!parsed) return usage(kUsage);
    limit = static_cast<std::size_t>(*parsed);
  } else if (!args.empty()) {
    return usage(kUsage);
  }
  const int input = ::dup(STDIN_FILENO);
  if (input < 0) return fail("cannot read standard input");
  ErrorStream writer;
  const std::lock_guard lock(platform::standard_error_lock());
  const auto kept = git::remote::relay_git_diagnostics(platform::Fd(input), writer, limit);
  if (!kept) {
    std::printf("error=%s\n", escape(kept.error().display()).c_str());
    return 1;
  }
  std::printf("kept=%s\ntruncated=%s\n", escape(kept->bytes).c_str(), kept->truncated ? "true" : "false");
  return 0;
}

const Registrar reg{"relay", kUsage, &run_relay};

}  // namespace
}  // namespace ovix::probe
