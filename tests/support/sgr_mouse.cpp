/*
 * Spells a report byte by byte in hex, with 1-based coordinates: a left press on cell (0, 0) gives
 * -H 1b 5b 3c 30 3b 31 3b 31 4d.
 */
#include "support/sgr_mouse.hpp"

#include <cstdio>

namespace ovix::test {

std::vector<std::string> sgr_mouse(int button, int column, int row, bool press) {
  const std::string report = "\x1b[<" + std::to_string(button) + ";" + std::to_string(column + 1) + ";" +
                             std::to_string(row + 1) + (press ? "M" : "m");
  std::vector<std::string> keys = {"-H"};
  for (const unsigned char c : report) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    keys.emplace_back(hex);
  }
  return keys;
}

}  // namespace ovix::test
