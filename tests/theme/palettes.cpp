/*
 * Writes palettes as environment text and swaps a variable for the life of a guard.
 */
#include "theme/palettes.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace ovix::theme::test {

std::string palette_value(const PaletteFields& fields) {
  std::string out = "1";
  for (const uint32_t f : fields) out += fmt::format(":{:06X}", f);
  return out;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_value_ = true;
    // Copied before setenv, which may invalidate what getenv returned. had_value_ tells a variable
    // that was set but empty from one that was unset.
    old_value_ = old;
  }
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_value_) {
    ::setenv(name_.c_str(), old_value_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace ovix::theme::test
