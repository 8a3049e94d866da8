/*
 * Sets the capability flags from environment variables: each shape or pane flag from its own
 * variable, the others together from the program name.
 */
#include "terminal/ulmar/detect.hpp"

#include "platform/utf8.hpp"

namespace ovix::terminal::ulmar {

namespace {

// Unset, empty, "true" and "01" all count as off.
bool exactly_one(const Environment& env, std::string_view name) {
  auto value = env(name);
  return value && *value == "1";
}

}  // namespace

TerminalCapabilities detect() { return detect(process_environment()); }

TerminalCapabilities detect(const Environment& env) {
  TerminalCapabilities caps;
  caps.grid_shapes = exactly_one(env, "ULMAR_GRID_SHAPES");
  caps.pane_navigation = exactly_one(env, "ULMAR_PANE_NAVIGATION");
  caps.pane_resize = exactly_one(env, "ULMAR_PANE_RESIZE");
  auto program = env("TERM_PROGRAM");
  // "Ulmar" and "ULMAR" match as well; an unset or invalid UTF-8 name leaves these three flags
  // off.
  bool inside = program && platform::is_valid_utf8(*program) && equals_ascii_case_insensitive(*program, "ulmar");
  caps.working_directory = inside;
  caps.clipboard = inside;
  caps.progress = inside;
  return caps;
}

}  // namespace ovix::terminal::ulmar
