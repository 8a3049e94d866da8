// Handlers whose behaviour has not been written yet. Each declines the way its own rules decline
// (an empty list, false, or no change), so an action that reaches one changes nothing; each moves
// to the file of its concern when it is written, and what stays here is what is left.
#include "app/app.hpp"

namespace ovix::app {

// Mutations and synchronisation.
Effects App::context_item_command(ContextCommand) { return {}; }
Effects App::submit_name_prompt(std::uint32_t) { return {}; }
Effects App::activate_context_item() { return {}; }

}  // namespace ovix::app
