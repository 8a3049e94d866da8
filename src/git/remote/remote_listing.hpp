#pragma once

// The strict, read-only listing of a repository's remotes: names, redacted URLs, the remote
// branches known through remote-tracking refs, and the current branch's upstream. Four Git
// commands for a detached HEAD, six when the branch has no upstream or is unborn, at most nine.

#include <expected>
#include <filesystem>

#include "git/command/git_settings.hpp"
#include "git/load_failure.hpp"
#include "git/remote/remote_config_error.hpp"
#include "git/remote/remote_config_records.hpp"
#include "git/remote/remote_list.hpp"
#include "git/repository/discovery.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::remote {

// Lists the remotes of `repository` for the HEAD it was loaded with. The first failed run,
// malformed record or exceeded limit ends the listing; nothing partial is returned.
std::expected<RemoteList, RemoteConfigError> list_remotes(const std::filesystem::path& repository,
                                                          const repository::HeadState& head,
                                                          const GitSettings& settings,
                                                          const platform::CancelToken& cancel);

// The remotes job's settings: "git", 10 s, 2 MiB of standard output, 64 KiB of standard error.
GitSettings remotes_settings();

// The remotes job's work: the listing with its settings, a failure turned into the LoadFailure
// the application receives.
std::expected<RemoteList, LoadFailure> load_remotes(const std::filesystem::path& repository,
                                                    const repository::HeadState& head,
                                                    const platform::CancelToken& cancel);

}  // namespace ovix::git::remote
