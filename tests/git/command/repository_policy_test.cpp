/*
 * Checks which configuration entries and transport variables a Git run receives, given the policy
 * set for its folder and the kind of access. The fixture sets policies for temporary folders and
 * puts a script in Git's place that prints those variables; given() sends it through the runner
 * and returns what it printed. Policies are kept outside the fixture, in state reached through
 * free functions, and each one is set under a load number taken earlier from start_policy_load.
 */
#include "git/command/repository_policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git/command/fake_git.hpp"
#include "git/command/runner.hpp"

namespace ovix::git::command {
namespace {

namespace fs = std::filesystem;

// What a fake Git was given of what the runner controls: the configuration entries and the
// transport variables, one per line, sorted.
std::string given(const GitSettings& settings, const fs::path& folder, GitAccess access) {
  auto ran = run(settings, GitCommand::make(folder, {"anything"}).as(access), {});
  EXPECT_TRUE(ran) << ran.error().display();
  return ran ? ran->stdout_bytes : std::string();
}

class RepositoryPolicyTest : public testing::Test {
 protected:
  RepositoryPolicyTest() {
    fs::create_directories(untrusted_ / "sub" / "deep");
    fs::create_directories(trusted_);
    fs::create_directories(untrusted_ / "inner");
    fs::create_directories(elsewhere_);
    fs::create_symlink(untrusted_, dir_.path() / "link");
    // The sort gives the output a fixed order to compare with, whatever order env prints in.
    const auto program =
        ovix::test::write_script(dir_, "git", "env | grep -E '^(GIT_CONFIG_|GIT_ALLOW_PROTOCOL|GIT_NO_LAZY_FETCH)' | sort\n");
    settings_ = test::settings_for(program);
    settings_.config = {{"diff.job", "own"}};
    const std::uint64_t load = start_policy_load();
    // The first list holds entries for reads and the second those for synchronisations, as the
    // expected strings below show.
    set_repository_policy(untrusted_,
                          {false, {{"core.fsmonitor", "false"}}, {{"remote.o.uploadpack", "git-upload-pack"}}}, load);
    set_repository_policy(trusted_, {true, {}, {}}, load);
    // A working tree inside another, told about on its own: its policy is the nearest.
    set_repository_policy(untrusted_ / "inner", {true, {}, {}}, load);
  }

  // Declared before the paths because they are initialised from it, and members are initialised in
  // declaration order.
  ovix::test::TempDir dir_;
  fs::path untrusted_ = dir_.path() / "untrusted";
  fs::path trusted_ = dir_.path() / "trusted";
  fs::path elsewhere_ = dir_.path() / "elsewhere";
  GitSettings settings_;
};

const std::string kOwnOnly = "GIT_CONFIG_COUNT=1\nGIT_CONFIG_KEY_0=diff.job\nGIT_CONFIG_VALUE_0=own\n";
// Expected for a read where no policy is known: an empty GIT_ALLOW_PROTOCOL permits no transport
// and GIT_NO_LAZY_FETCH=1 stops Git fetching missing objects on demand, while the settings' own
// entry still goes through.
const std::string kOwnAndRefused = "GIT_ALLOW_PROTOCOL=\n" + kOwnOnly + "GIT_NO_LAZY_FETCH=1\n";

TEST_F(RepositoryPolicyTest, TheRunnerAppliesTheFoldersPolicyByAccess) {
  // The policy's entry takes index 0 and the settings' own entry follows at index 1, so the count
  // is 2.
  const std::string read_held =
      "GIT_ALLOW_PROTOCOL=\nGIT_CONFIG_COUNT=2\nGIT_CONFIG_KEY_0=core.fsmonitor\nGIT_CONFIG_KEY_1=diff.job\n"
      "GIT_CONFIG_VALUE_0=false\nGIT_CONFIG_VALUE_1=own\nGIT_NO_LAZY_FETCH=1\n";
  const std::string sync_held =
      "GIT_CONFIG_COUNT=2\nGIT_CONFIG_KEY_0=remote.o.uploadpack\nGIT_CONFIG_KEY_1=diff.job\n"
      "GIT_CONFIG_VALUE_0=git-upload-pack\nGIT_CONFIG_VALUE_1=own\n";
  // The nearest folder with a policy decides, so links, .. and folders not yet made lead to the
  // same policy as the root, while the inner tree's own policy wins over the one around it.
  struct Case {
    const char* what;
    fs::path folder;
    GitAccess access;
    std::string expected;
  } cases[] = {
      {"a read of the root", untrusted_, GitAccess::Read, read_held},
      {"a read of a folder below", untrusted_ / "sub" / "deep", GitAccess::Read, read_held},
      {"a read through a link", dir_.path() / "link" / "sub", GitAccess::Read, read_held},
      {"a read spelled with ..", untrusted_ / "sub" / ".." / "sub", GitAccess::Read, read_held},
      {"a folder not yet made", untrusted_ / "sub" / "new", GitAccess::Read, read_held},
      {"the configuration listing", untrusted_, GitAccess::ConfigListing, kOwnAndRefused},
      {"a change", untrusted_ / "sub", GitAccess::Change, kOwnOnly},
      {"a synchronisation", untrusted_, GitAccess::Synchronisation, sync_held},
      {"a trusted read", trusted_, GitAccess::Read, kOwnOnly},
      {"a trusted synchronisation", trusted_, GitAccess::Synchronisation, kOwnOnly},
      {"a trusted working tree inside", untrusted_ / "inner", GitAccess::Read, kOwnOnly},
      {"a read nobody told about", elsewhere_, GitAccess::Read, kOwnAndRefused},
      {"a change nobody told about", elsewhere_, GitAccess::Change, kOwnOnly},
      {"a synchronisation nobody told about", elsewhere_, GitAccess::Synchronisation, kOwnOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(given(settings_, c.folder, c.access), c.expected);
    // Asked again, from what is kept of the first answer.
    EXPECT_EQ(given(settings_, c.folder, c.access), c.expected);
  }
}

TEST_F(RepositoryPolicyTest, ALoadThatStartedEarlierDoesNotUndoALaterOne) {
  const std::uint64_t earlier = start_policy_load();
  const std::uint64_t later = start_policy_load();
  set_repository_policy(elsewhere_, {true, {}, {}}, later);
  // Set last but under the older load number, so it has to be ignored and the trusted policy
  // stands.
  set_repository_policy(elsewhere_, {false, {}, {}}, earlier);
  EXPECT_TRUE(find_repository_policy(elsewhere_)->trusted);
  set_repository_policy(elsewhere_, {false, {}, {}}, start_policy_load());
  EXPECT_FALSE(find_repository_policy(elsewhere_)->trusted);
  // The parent of folders with policies has none itself, as the lookup goes upwards and not down.
  EXPECT_EQ(find_repository_policy(dir_.path()), nullptr);
}

}  // namespace
}  // namespace ovix::git::command
