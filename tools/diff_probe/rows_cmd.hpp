#pragma once

// The presentation commands of the diff probe: the rows of a real diff, their drawing into a
// buffer, and the style text of roles and captures.

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "diff/prepared_diff.hpp"

namespace ovix::diff_probe {

// Acquires, highlights and compares the diff the target arguments name, as the diff job does.
using PrepareTarget = std::function<std::expected<diff::PreparedDiff, std::string>(std::span<const std::string_view>)>;

int run_rows(std::span<const std::string_view> args, const PrepareTarget& prepare);
int run_render(std::span<const std::string_view> args, const PrepareTarget& prepare);
int run_styles(std::span<const std::string_view> args);

}  // namespace ovix::diff_probe
