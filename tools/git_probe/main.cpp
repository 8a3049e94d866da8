/*
 * Collects the subcommands in one registry, picks one by the first argument and returns its
 * handler's result as the exit status. Registrar objects fill the registry during static
 * initialization, so it is complete when main reads it. The output helpers set the shared
 * convention: an error goes to standard output with status 1, wrong usage to standard error with
 * status 2.
 */
#include <signal.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/fatal_signals.hpp"
#include "probe.hpp"
#include "probe_text/escape.hpp"

namespace ovix::probe {

namespace {

struct Entry {
  std::string usage;
  Handler handler;
};

// A static inside the function is built on first use, so a Registrar in another source file can
// add to it whatever the initialization order.
std::map<std::string, Entry, std::less<>>& registry() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}

}  // namespace

Registrar::Registrar(std::string_view name, std::string_view usage_line, Handler handler) {
  // emplace keeps the existing entry, so a second registration under the same name has no effect.
  registry().emplace(std::string(name), Entry{std::string(usage_line), handler});
}

std::string escape(std::string_view bytes) { return probe_text::escape(bytes); }

int fail(std::string_view message) {
  std::printf("error: %s\n", escape(message).c_str());
  return 1;
}

int usage(std::string_view usage_line) {
  std::fprintf(stderr, "usage: ovix-git-probe %.*s\n", static_cast<int>(usage_line.size()), usage_line.data());
  return 2;
}

}  // namespace ovix::probe

int main(int argc, char** argv) {
  using namespace ovix::probe;
  ::signal(SIGPIPE, SIG_IGN);
  // Terminated, interrupted or crashing, the probe takes the Git children it runs with it.
  ovix::platform::kill_process_groups_on_fatal_signals();
  auto& entries = registry();
  if (argc < 2 || entries.find(argv[1]) == entries.end()) {
    std::fprintf(stderr, "usage: ovix-git-probe SUBCOMMAND ...\nsubcommands:\n");
    for (const auto& [name, entry] : entries) std::fprintf(stderr, "  %s\n", entry.usage.c_str());
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  const Entry& entry = entries.find(argv[1])->second;
  // An exception that leaves a handler becomes an ordinary error line and status 1 instead of
  // ending the process abruptly.
  try {
    return entry.handler(args);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
