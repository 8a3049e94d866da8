#include <signal.h>

#include <cstdio>
#include <variant>

#include "config/cli.hpp"
#include "platform/fatal_signals.hpp"

int main(int argc, char** argv) {
  using namespace ovix::config;
  // A Git child that closes its standard input must show up as a write error, not kill us.
  ::signal(SIGPIPE, SIG_IGN);
  // Terminated, interrupted or crashing, ovix takes the Git children it runs with it.
  ovix::platform::kill_process_groups_on_fatal_signals();
  CliParse parsed = parse_command_line(argc, argv);
  if (auto* answer = std::get_if<CliAnswer>(&parsed)) {
    std::fputs(answer->text.c_str(), stdout);
    return 0;
  }
  if (auto* usage = std::get_if<CliUsageError>(&parsed)) {
    std::fputs(usage->text.c_str(), stderr);
    return 2;
  }
  std::fputs("ovix: the interactive interface is not built yet\n", stderr);
  return 1;
}
