/*
 * Looks a variable up at each call, not once when the function is made, and compares text by
 * folding ASCII letters only.
 */
#include "terminal/environment.hpp"

#include <cstdlib>


namespace ovix::terminal {

Environment process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // The copy adds the terminating NUL that getenv needs and a view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace ovix::terminal
