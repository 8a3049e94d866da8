/*
 * Wraps a payload unchanged, so three bytes come out as seven.
 */
#include "terminal/osc.hpp"

namespace ovix::terminal {

std::string osc(std::string_view payload) {
  std::string out = "\x1b]";
  out += payload;
  out += "\x1b\\";
  return out;
}

}  // namespace ovix::terminal
