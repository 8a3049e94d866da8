#pragma once

// Sample overlay states for `--overlay`, for the overlays the application cannot open on its own
// yet: each is put straight into the record before the frame is drawn.

#include <string>
#include <string_view>

#include "app/app.hpp"

namespace ovix::render_probe {

// The samples, one per line, as `--help` lists them.
extern const std::string_view kOverlayHelp;

// Puts the sample NAME[:ARG]... into `app`; false for a name or argument it does not know.
bool put_sample_overlay(app::App& app, std::string_view spec);

}  // namespace ovix::render_probe
