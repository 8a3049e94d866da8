/*
 * Fixes the wording of the errors a synchronization request can be refused with, and checks that
 * equality takes the affected field into account.
 */
#include "git/remote/sync_request_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::git::remote {
namespace {

using E = SyncRequestError;

// InvalidName and InvalidRef appear twice each, because their text starts with a label taken from
// the field; the other variants have one fixed sentence. Other tests compare against these texts,
// so a changed wording has to be changed there too.
TEST(SyncRequestErrorText, EveryVariantAndLabel) {
  struct Case {
    SyncRequestError error;
    std::string text;
  } cases[] = {
      {{E::InvalidName{SyncField::Remote}}, "remote is empty or contains a NUL byte"},
      {{E::InvalidName{SyncField::UpstreamRemote}}, "upstream remote is empty or contains a NUL byte"},
      {{E::InvalidRef{SyncField::RemoteDestinationRef}}, "remote destination ref is not a full Git ref"},
      {{E::InvalidRef{SyncField::UpstreamMergeRef}}, "upstream merge ref is not a full Git ref"},
      {{E::DetachedHead{}}, "the current HEAD is detached; synchronization requires a named branch"},
      {{E::MissingRef{}}, "the synchronization request is missing a required ref"},
      {{E::MissingExpectedOid{}}, "force-with-lease requires an explicit expected remote object ID"},
      {{E::ForceWithLeaseUnavailable{}}, "force-with-lease is available only after a rejected normal push"},
      {{E::ExpectedOidNotHexadecimal{}}, "the expected remote object ID is not hexadecimal"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text) << c.text;
  // The field is part of the value: the same check on another field is another error.
  EXPECT_NE((E{E::InvalidName{SyncField::Remote}}), (E{E::InvalidName{SyncField::UpstreamRemote}}));
}

}  // namespace
}  // namespace ovix::git::remote
