#pragma once

// Repository discovery from a path, the steps in the order a load needs them. The one entry to
// discovery for callers outside this folder.

#include <expected>
#include <filesystem>

#include "git/command/git_settings.hpp"
#include "git/repository/discovery.hpp"
#include "git/repository/probe_fields.hpp"
#include "git/repository/repository_error.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::repository {

struct Discovered {
  RepositoryKind kind = RepositoryKind::NotRepository;
  RepositoryDiscovery discovery;  // empty for NotRepository
};

// Discovery up to and including the operation in progress (steps 1 to 7 of a load): the canonical
// path, the kind probe, the git directory (and working-tree root), HEAD, the upstream and, with a
// working tree, the operation.
std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const platform::CancelToken& cancel);

}  // namespace ovix::git::repository
