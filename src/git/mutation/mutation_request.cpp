#include "git/mutation/mutation_request.hpp"

namespace ovix::git::mutation {

bool operator==(const HunkPlan& a, const HunkPlan& b) {
  if (!(a.expected_identity == b.expected_identity) || a.identity_paths != b.identity_paths) return false;
  if (a.patch == b.patch) return true;
  return a.patch && b.patch && *a.patch == *b.patch;
}

}  // namespace ovix::git::mutation
