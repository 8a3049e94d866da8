/*
 * Turns a remote configuration error into the text users read and into the LoadFailure the
 * application receives. remotes_failure builds on display and treats Git process errors apart from
 * the rest.
 */
#include "git/remote/remote_config_error.hpp"

#include <fmt/format.h>

#include "git/ref_name.hpp"
#include "git/remote/redaction.hpp"

namespace ovix::git::remote {

std::string RemoteConfigError::display() const {
  // One overload for each alternative of the variant; std::visit does not compile if a new
  // alternative has none. The limits are formatted from the constants, so the texts follow a
  // changed bound.
  struct Text {
    std::string operator()(const Git& git) const { return git.error.display(); }
    std::string operator()(const Malformed& malformed) const {
      return fmt::format("Git returned malformed remote configuration: {}", malformed.detail);
    }
    std::string operator()(const TooManyRemotes&) const {
      return fmt::format("repository has more than {} remotes", kMaxRemotes);
    }
    std::string operator()(const TooManyTrackingRefs&) const {
      return fmt::format("repository has more than {} local remote-tracking branches", kMaxTrackingRefs);
    }
    std::string operator()(const TooManyUrls& urls) const {
      return fmt::format("remote '{}' has more than {} configured {} URLs", shown_ref_name(urls.remote),
                         kMaxUrlsPerKind, urls.kind == UrlKind::Fetch ? "fetch" : "push");
    }
    std::string operator()(const TooManyFetchRefspecs& refspecs) const {
      return fmt::format("remote '{}' has more than {} configured fetch refspecs", shown_ref_name(refspecs.remote),
                         kMaxFetchRefspecs);
    }
  };
  return std::visit(Text{}, value);
}

LoadFailure remotes_failure(const RemoteConfigError& error) {
  if (const auto* git = std::get_if<RemoteConfigError::Git>(&error.value)) {
    return LoadFailure{redact_credentials(error.display()), std::nullopt, load_failure_kind(git->error)};
  }
  // These texts consist of fixed wording, limits and remote names, not Git's standard error, so
  // they are passed on as they are.
  return LoadFailure{error.display(), std::nullopt, LoadFailureKind::InvalidData};
}

}  // namespace ovix::git::remote
