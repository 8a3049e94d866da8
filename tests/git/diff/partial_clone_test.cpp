/*
 * Checks what a diff does when a blob it needs was left out of a partial clone. Two pure readers
 * are tested alone: one takes the object id from Git's error text, the other finds that id's path
 * in a raw diff listing. Between them, a fixture builds a real clone whose remote leaves a marker
 * file when contacted, so a test can tell whether a fetch was tried. The diff must fail without
 * contacting the remote until the repository policy is set to trusted, and then succeed by
 * fetching.
 */
#include "git/diff/partial_clone.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "git/command/repository_policy.hpp"
#include "git/diff/acquire_exact_diff.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace ovix::git::diff {
namespace {

namespace fs = std::filesystem;

// An id counts only at 40 or 64 hex digits and only before "from promisor remote". A remote's
// name, an id of 39 digits or another ending gives nullopt. Lines before the fatal one are
// skipped.
TEST(PartialClone, TheObjectGitCouldNotFetchIsReadFromItsWords) {
  const std::string id(40, 'a');
  struct Case {
    std::string stderr_bytes;
    std::optional<std::string> object;
  } cases[] = {
      {"fatal: transport 'file' not allowed\nfatal: could not fetch " + id + " from promisor remote\n", id},
      {"warning: lazy fetching disabled; some objects may not be available\nfatal: could not fetch " + id +
           " from promisor remote\n",
       id},
      {"fatal: could not fetch " + std::string(64, 'b') + " from promisor remote\n", std::string(64, 'b')},
      {"fatal: could not fetch origin from promisor remote\n", std::nullopt},
      {"fatal: could not fetch " + id.substr(1) + " from promisor remote\n", std::nullopt},
      {"fatal: could not fetch " + id + " from upstream\n", std::nullopt},
      {"fatal: bad object " + id + "\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(unfetched_object(c.stderr_bytes), c.object) << c.stderr_bytes;
}

// A clone without the blobs of its older commits, from a server that lets a lazy fetch in, whose
// remote runs a program that writes a marker: through its upload-pack setting, or as an `ext::`
// transport.
class PartialCloneDiff : public testing::TestWithParam<bool> {
 protected:
  PartialCloneDiff() {
    for (const char* version : {"v1\n", "v2\n", "v3\n"}) server_.commit_file("f.txt", version, version);
    // The server must accept the blob filter for the clone to lack blobs, and must accept requests
    // for single object ids for a later lazy fetch to work.
    server_.sh("git config uploadpack.allowFilter true && git config uploadpack.allowAnySHA1InWant true");
    server_.sh("git clone -q --filter=blob:none --no-local 'file://" + server_.path().string() + "' '" +
               clone_.string() + "'");
    // The remote is changed only after the clone is made, so cloning itself cannot write the
    // marker.
    const std::string marker = (dir_.path() / "marker").string();
    if (GetParam()) {
      // Git refuses ext transports by default, so the clone allows them here. In an ext address,
      // "% " stands for a literal space inside an argument.
      git("config protocol.ext.allow always && git config remote.origin.url 'ext::sh -c echo% ran% >>% " + marker +
          ";git-upload-pack% " + server_.path().string() + "'");
    } else {
      git("config remote.origin.uploadpack 'echo ran >> " + marker + "; git-upload-pack'");
    }
  }

  void git(const std::string& args) const { server_.sh("cd '" + clone_.string() + "' && git " + args); }
  bool ran() const { return fs::exists(dir_.path() / "marker"); }

  test::GitRepo server_{"-b main"};
  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it.
  fs::path clone_ = dir_.path() / "clone";
};

TEST_P(PartialCloneDiff, IsNotFetchedUntilTheRepositoryIsTrusted) {
  // The checkout brought in only v3. This request needs v2 as its old side and the next one needs
  // v1, so both meet a missing blob.
  const DiffRequest whole_commit{{}, {DiffTarget::Commit{"HEAD"}}, 3, false};
  const DiffRequest one_path{{"f.txt"}, {DiffTarget::Range{"HEAD~2", "HEAD"}}, 3, false};
  const std::string message = "\"f.txt\" is not in this partial clone; trust the repository (t) to let Git fetch it.";
  // Before any load told about it, then told untrusted.
  for (const bool told : {false, true}) {
    SCOPED_TRACE(told);
    if (told) command::set_repository_policy(clone_, {}, command::start_policy_load());
    for (const DiffRequest& request : {whole_commit, one_path}) {
      auto diff = acquire_exact_diff(clone_, request, diff_job_settings(), {});
      ASSERT_FALSE(diff);
      EXPECT_EQ(diff.error().kind(), DiffError::Kind::NotInPartialClone);
      EXPECT_EQ(diff.error().display(), message);
    }
  }
  // This must be checked before trust is granted, as the fetch below writes the marker.
  EXPECT_FALSE(ran());

  command::set_repository_policy(clone_, {.trusted = true}, command::start_policy_load());
  auto diff = acquire_exact_diff(clone_, whole_commit, diff_job_settings(), {});
  ASSERT_TRUE(diff) << diff.error().display();
  ASSERT_EQ(diff->files.size(), 1U);
  // The removed v2 line can only come from the fetched blob.
  EXPECT_NE(diff->patch->find("-v2\n+v3\n"), std::string::npos) << *diff->patch;
  // Shows that the marker does work, which gives the earlier check for its absence its meaning.
  EXPECT_TRUE(ran());
}

INSTANTIATE_TEST_SUITE_P(UploadPackOrExtTransport, PartialCloneDiff, testing::Values(false, true));

TEST(PartialClone, TheMissingObjectIsNamedByItsPath) {
  const std::string a(40, 'a');
  const std::string b(40, 'b');
  // Raw entries end their status and path with NUL. Each NUL is added as a one-character string,
  // because a literal would be cut off at it.
  const std::string listing = ":100644 100644 " + a + " " + a + " M" + std::string(1, '\0') + "same.txt" +
                              std::string(1, '\0') + ":000000 100644 " + std::string(40, '0') + " " + b + " A" +
                              std::string(1, '\0') + "dir/new file" + std::string(1, '\0');
  // Object b is only on the new side of an added file, whose old id is all zeros. A path with a
  // space comes back whole, a leading newline is tolerated, and an id not in the listing gives
  // nullopt.
  EXPECT_EQ(path_of_object(listing, b), fs::path("dir/new file"));
  EXPECT_EQ(path_of_object(listing, a), fs::path("same.txt"));
  EXPECT_EQ(path_of_object("\n" + listing, b), fs::path("dir/new file"));
  EXPECT_EQ(path_of_object(listing, std::string(40, 'c')), std::nullopt);
}

}  // namespace
}  // namespace ovix::git::diff
