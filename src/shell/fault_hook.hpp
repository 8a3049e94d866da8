#pragma once

// Faults the end-to-end tests provoke in the real binary. Built only with OVIX_FAULT_HOOKS (the
// test build); otherwise these do nothing.

namespace ovix::shell {

// With OVIX_FAULT=ui-panic: throws, as a fault in the user-interface thread would, once the first
// frame is on the screen.
void fault_after_first_frame();

}  // namespace ovix::shell
