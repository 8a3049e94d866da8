// Handlers whose behaviour has not been written yet. Each declines the way its own rules decline
// (an empty list, false, or no change), so an action that reaches one changes nothing; each moves
// to the file of its concern when it is written, and what stays here is what is left.
#include "app/app.hpp"

namespace ovix::app {

// Mutations and synchronisation.
Effects App::open_push_destination_picker() { return {}; }
Effects App::request_force_with_lease() { return {}; }
Effects App::request_interactive_handoff() { return {}; }
Effects App::choose_push_destination() { return {}; }

}  // namespace ovix::app
