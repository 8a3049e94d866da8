#include "git/remote/remote_config_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::git::remote {
namespace {

using E = RemoteConfigError;

TEST(RemoteConfigErrorText, EveryVariant) {
  struct Case {
    RemoteConfigError error;
    std::string text;
  } cases[] = {
      {{E::Git{{GitProcessError::Exited{"fatal: not a git repository\n", 128, false}}}},
       "Git exited unsuccessfully (Some(128)): fatal: not a git repository"},
      {{E::Git{{GitProcessError::Cancelled{}}}}, "Git command was cancelled"},
      {{E::Malformed{"remote name was duplicated"}},
       "Git returned malformed remote configuration: remote name was duplicated"},
      {{E::TooManyRemotes{}}, "repository has more than 64 remotes"},
      {{E::TooManyTrackingRefs{}}, "repository has more than 4096 local remote-tracking branches"},
      {{E::TooManyUrls{UrlKind::Fetch, "origin"}}, "remote 'origin' has more than 16 configured fetch URLs"},
      {{E::TooManyUrls{UrlKind::Push, "a.b"}}, "remote 'a.b' has more than 16 configured push URLs"},
      {{E::TooManyFetchRefspecs{"fork"}}, "remote 'fork' has more than 64 configured fetch refspecs"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text) << c.text;
}

}  // namespace
}  // namespace ovix::git::remote
