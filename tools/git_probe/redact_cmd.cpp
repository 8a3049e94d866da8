// `redact url TEXT` and `redact text TEXT`: the redacted URL, or the text with every URL in it
// redacted, escaped on one line.
#include <cstdio>

#include "git/remote/redaction.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "redact url|text TEXT";

int run_redact(std::span<const std::string> args) {
  if (args.size() != 2) return usage(kUsage);
  std::string redacted;
  if (args[0] == "url") {
    redacted = git::remote::redact_url(args[1]);
  } else if (args[0] == "text") {
    redacted = git::remote::redact_credentials(args[1]);
  } else {
    return usage(kUsage);
  }
  std::printf("%s\n", escape(redacted).c_str());
  return 0;
}

const Registrar reg{"redact", kUsage, &run_redact};

}  // namespace
}  // namespace ovix::probe
