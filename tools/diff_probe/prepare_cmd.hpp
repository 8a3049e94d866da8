#pragma once

// `prepare TARGET... [--options LAYOUT,SCOPE[,GEN]]... [--program P] [--timeout-ms N]
// [--cancel-after-ms N]`: runs the diff preparation job once per --options (default
// unified,patch; GEN is the context generation, default 1), in order, with one set of caches for
// the whole call, and prints per run its hits and timings or "failed kind=<Kind> |<message>|".

#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "git/diff/diff_request.hpp"

namespace ovix::diff_probe {

struct ProbeTarget {
  std::filesystem::path root;
  git::diff::DiffRequest request;
};

// Reads the target arguments as `syntax` does; an empty error for arguments that do not read.
using ResolveTarget = std::function<std::expected<ProbeTarget, std::string>(std::span<const std::string_view>)>;

int run_prepare(std::span<const std::string_view> args, const ResolveTarget& resolve);

}  // namespace ovix::diff_probe
