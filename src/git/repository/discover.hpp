#pragma once

// Repository discovery from a path, the steps in the order a load needs them. The one entry to
// discovery for callers outside this folder.

#include <expected>
#include <filesystem>
#include <functional>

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
// path, the kind with the git directory (and working-tree root) from one probe, HEAD, the
// upstream and, with a working tree, the operation.
std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const platform::CancelToken& cancel);

// Work that needs only the working-tree root, given to `discover` to overlap with its last steps.
using RootTask = std::function<void(const std::filesystem::path& worktree_root)>;

// The same, calling `alongside` with the working-tree root as soon as it is known, on the calling
// thread and before the HEAD and upstream commands start: work meant to overlap them starts a
// thread of its own there. `alongside` runs exactly when the repository has a working tree and its
// root was read; its outcome is the caller's to read after discovery's own.
std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const platform::CancelToken& cancel, const RootTask& alongside);

// The discovery of a working tree found before, after a change that cannot have moved it or any
// ref (staging, unstaging, discarding): its folders, HEAD and upstream are taken from `known`, and
// only the operation in progress is read again. `alongside` runs first with the root, as above.
std::expected<Discovered, RepositoryError> rediscover(const RepositoryDiscovery& known, const RootTask& alongside);

}  // namespace ovix::git::repository
