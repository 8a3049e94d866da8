#pragma once

// The re-check of HEAD right before a synchronisation talks to a remote: a request planned on one
// HEAD never runs on another (a push would send other commits than the user saw).

#include <string>
#include <variant>

#include "git/command/git_settings.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "git/repository/discovery.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::remote {

struct HeadCheck {
  struct Unchanged {
    friend bool operator==(const Unchanged&, const Unchanged&) = default;
  };
  struct Changed {
    repository::HeadState found;
    friend bool operator==(const Changed&, const Changed&) = default;
  };
  struct Unreadable {
    std::string message;
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
  };
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };

  std::variant<Unchanged, Changed, Unreadable, Cancelled> value;

  friend bool operator==(const HeadCheck&, const HeadCheck&) = default;
};

// Reads the branch headers of `status --porcelain=v2 --branch -z --untracked-files=no` in the
// request's worktree (the listing may be cut at the output limit; only its headers matter) and
// compares the HEAD found with the one the request was planned on, byte for byte.
HeadCheck read_head_identity(const SyncRequest& request, const GitSettings& settings,
                             const platform::CancelToken& cancel);

// The HEAD check read from status output already captured (what read_head_identity parses).
HeadCheck head_check_from_status(const SyncRequest& request, std::string_view status_bytes);

// The outcome of a check other than Unchanged: StaleRequest for a moved HEAD, InvalidData for an
// unreadable one, and a cancelled check exactly like a cancelled synchronisation.
SyncOutcome verify_head_unchanged(const SyncRequest& request, const HeadCheck& check);

}  // namespace ovix::git::remote
