/*
 * Builds private OSC 777 strings by appending a verb and its arguments to one shared prefix and
 * passing the payload to osc(). Nothing is written here; each function just returns the string.
 */
#include "terminal/ulmar/sequences.hpp"

#include <array>
#include <string_view>

#include "terminal/osc.hpp"

namespace ovix::terminal::ulmar {

namespace {

constexpr std::string_view kPrefix = "777;ulmar;1;";
constexpr std::array<std::string_view, 2> kKindNames = {"navigate", "resize"};
constexpr std::array<std::string_view, 4> kDirectionNames = {"left", "down", "up", "right"};
// Ties the name tables to the last enumerators, so adding one without its name stops the build.
static_assert(static_cast<size_t>(PaneCommand::Resize) + 1 == kKindNames.size());
static_assert(static_cast<size_t>(PaneDirection::Right) + 1 == kDirectionNames.size());

std::string ulmar_osc(std::string_view rest) {
  std::string payload(kPrefix);
  payload += rest;
  return osc(payload);
}

}  // namespace

std::string empty_shape_frame() { return ulmar_osc("shapes;"); }
std::string claim_pane_controls_sequence() { return ulmar_osc("pane-controls;claim"); }
std::string release_pane_controls_sequence() { return ulmar_osc("pane-controls;release"); }

std::string pane_command_sequence(PaneCommand kind, PaneDirection direction) {
  // The modulo keeps an out-of-range enum value inside the table: kind 2 wraps to "navigate".
  std::string rest(kKindNames[static_cast<size_t>(kind) % kKindNames.size()]);
  rest += ';';
  rest += kDirectionNames[static_cast<size_t>(direction) % kDirectionNames.size()];
  // Resize with Left yields the payload "777;ulmar;1;resize;left".
  return ulmar_osc(rest);
}

}  // namespace ovix::terminal::ulmar
