/*
 * Provokes a test fault by throwing when OVIX_FAULT matches exactly; an unset variable gives null,
 * which is ruled out before a string_view is built.
 */
#include "shell/fault_hook.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace ovix::shell {

void fault_after_first_frame() {
#ifdef OVIX_FAULT_HOOKS
  const char* fault = std::getenv("OVIX_FAULT");
  if (fault != nullptr && std::string_view(fault) == "ui-panic") throw std::logic_error("injected user-interface fault");
#endif
}

}  // namespace ovix::shell
