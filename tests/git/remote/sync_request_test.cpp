/*
 * Checks the path from a user's plan to a Git command line. The builders for fetch, pull and push
 * validate their input in a fixed order and copy it into a SyncRequest; a lease is then derived
 * from an earlier push request. Afterwards `hold_back` may add a record of held-back
 * configuration, and `synchronization_arguments` turns the request into arguments, refusing one
 * that lacks a required field. No Git process runs here, so paths and IDs are made up.
 */
#include "git/remote/sync_request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git/remote/sync_arguments.hpp"

namespace ovix::git::remote {
namespace {

using namespace std::string_literals;
using repository::HeadState;

// Forty hexadecimal digits, the length of a SHA-1 object ID, so it also passes wherever an ID is
// validated.
const std::string kC(40, 'c');
const HeadState kOnMain{HeadState::Branch{"main", kC}};
const HeadState kUnborn{HeadState::Unborn{"fresh"}};
const HeadState kDetached{HeadState::Detached{kC}};

// The request's error text, or "ok".
std::string outcome(const std::expected<SyncRequest, SyncRequestError>& request) {
  return request ? "ok" : request.error().display();
}

// The fixed numbers differ from each other, as do the two paths, so a builder that swapped two of
// them would fail the comparison in CopyThePlan.
std::expected<SyncRequest, SyncRequestError> push(const HeadState& head, PushTarget target) {
  return SyncRequest::push(7, "/repo/sub", "/repo", 3, head, std::move(target));
}

std::expected<SyncRequest, SyncRequestError> pull(const HeadState& head, ConfiguredUpstream upstream) {
  return SyncRequest::pull(7, "/repo/sub", "/repo", 3, head, upstream);
}

// The arguments after the `--no-optional-locks -C <worktree>` prefix, or the error text.
std::vector<std::string> arguments(const SyncRequest& request) {
  // An error becomes a list with one element, which lets a table expect either arguments or a
  // refusal in the same column.
  auto command = synchronization_arguments(request);
  if (!command) return {command.error().display()};
  // Checked for each command built through this helper, so the tables can leave the prefix out.
  // The iterator arithmetic relies on at least three arguments being there.
  EXPECT_EQ(std::vector<std::string>(command->args.begin(), command->args.begin() + 3),
            (std::vector<std::string>{"--no-optional-locks", "-C", request.worktree.string()}));
  // Only exit code 0 counts as success. Stderr may be cut short, but stdout must be complete.
  EXPECT_EQ(command->accepted_exit_codes, std::vector<std::int32_t>{0});
  EXPECT_TRUE(command->allow_stderr_truncation);
  EXPECT_FALSE(command->allow_stdout_truncation);
  return {command->args.begin() + 3, command->args.end()};
}

// Rows with several faults show which check comes first: HEAD, then remote name, then ref, then
// expected ID. For example, a push with an empty remote, the ref `main` and the ID `zz` reports
// only the remote. A reordered check would change the message the user sees.
TEST(SyncRequestBuilders, RefuseInTheirOrder) {
  const PushTarget to_main{"origin", "refs/heads/main", std::nullopt, false};
  const ConfiguredUpstream upstream{"origin", "refs/heads/main", {}, {}, {}, {}};
  // Keeps the remote and ref valid, so only the ID check can fail. It wants at least 40
  // hexadecimal digits of either case: 39 fails, 40 with a `g` fails, 41 and 64 pass.
  auto with_oid = [&](std::string oid) { return PushTarget{"origin", "refs/heads/main", std::move(oid), false}; };
  // The `s` suffix on strings with a NUL is needed: as a plain literal the text would end at the
  // NUL, and the remote would become the valid name `o`. The ref check looks at the `refs/` prefix
  // and for NUL only, which is why `refs/` alone passes.
  struct Case {
    std::string what;
    std::expected<SyncRequest, SyncRequestError> request;
    std::string outcome;
  } cases[] = {
      {"fetch detached", SyncRequest::fetch(1, "/r", "/r", 1, kDetached, "origin"), "ok"},
      {"fetch unborn", SyncRequest::fetch(1, "/r", "/r", 1, kUnborn, "origin"), "ok"},
      {"fetch without remote", SyncRequest::fetch(1, "/r", "/r", 1, kOnMain, ""),
       "remote is empty or contains a NUL byte"},
      {"fetch with NUL", SyncRequest::fetch(1, "/r", "/r", 1, kOnMain, "o\0x"s),
       "remote is empty or contains a NUL byte"},
      // Detached is refused before the remote is looked at.
      {"push detached", push(kDetached, PushTarget{"", "main", "zz", false}),
       "the current HEAD is detached; synchronization requires a named branch"},
      {"pull detached", pull(kDetached, ConfiguredUpstream{"", "main", {}, {}, {}, {}}),
       "the current HEAD is detached; synchronization requires a named branch"},
      {"push without remote", push(kOnMain, PushTarget{"", "main", "zz", false}),
       "remote is empty or contains a NUL byte"},
      {"pull without remote", pull(kOnMain, ConfiguredUpstream{"", "main", {}, {}, {}, {}}),
       "upstream remote is empty or contains a NUL byte"},
      {"push to a short name", push(kOnMain, PushTarget{"origin", "main", "zz", false}),
       "remote destination ref is not a full Git ref"},
      {"push to a ref with NUL", push(kOnMain, PushTarget{"origin", "refs/heads/m\0x"s, {}, false}),
       "remote destination ref is not a full Git ref"},
      {"push to refs/ alone", push(kOnMain, PushTarget{"origin", "refs/", {}, false}), "ok"},
      {"pull of a short merge ref", pull(kOnMain, ConfiguredUpstream{"origin", "main", {}, {}, {}, {}}),
       "upstream merge ref is not a full Git ref"},
      {"pull of a merge ref with NUL", pull(kOnMain, ConfiguredUpstream{"origin", "refs/\0"s, {}, {}, {}, {}}),
       "upstream merge ref is not a full Git ref"},
      {"pull from an unborn branch", pull(kUnborn, upstream), "ok"},
      {"39 digits", push(kOnMain, with_oid(std::string(39, 'a'))), "the expected remote object ID is not hexadecimal"},
      {"40 with a g", push(kOnMain, with_oid(std::string(39, 'a') + "g")),
       "the expected remote object ID is not hexadecimal"},
      {"41 digits", push(kOnMain, with_oid(std::string(41, 'A'))), "ok"},
      {"64 digits", push(kOnMain, with_oid(std::string(64, 'f'))), "ok"},
      {"no expected id", push(kOnMain, to_main), "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.request), c.outcome) << c.what;
}

TEST(SyncRequestBuilders, CopyThePlan) {
  auto fetched = SyncRequest::fetch(1, "/repo/sub", "/repo", 3, kDetached, "origin");
  ASSERT_TRUE(fetched);
  // A fetch works without a branch, so branch, both refs and the expected ID stay empty, while the
  // detached HEAD is still recorded.
  SyncRequest fetch{"/repo/sub", "/repo", "origin", {}, {}, {}, {}, kDetached, 1, 3, false, SyncKind::Fetch};
  EXPECT_EQ(*fetched, fetch);

  // The tracking id is copied unvalidated; an absent one stays absent.
  auto pulled = pull(kOnMain, ConfiguredUpstream{"up", "refs/heads/base", "refs/remotes/up/base", "not-an-id", 1, 2});
  ASSERT_TRUE(pulled);
  // The local branch `main` gives the source ref `refs/heads/main`, and the upstream's merge ref
  // becomes the remote ref. The tracking ref and the counts 1 and 2 are not carried over.
  EXPECT_EQ(*pulled, (SyncRequest{"/repo/sub", "/repo", "up", "main", "refs/heads/main", "refs/heads/base", "not-an-id",
                                  kOnMain, 7, 3, false, SyncKind::Pull}));
  EXPECT_FALSE(pull(kOnMain, ConfiguredUpstream{"up", "refs/heads/base", {}, {}, {}, {}})->expected_oid);

  // An unborn branch can be planned too: its name alone yields the source ref `refs/heads/fresh`.
  // The last value asks for an upstream, which sets the flag and also selects the kind
  // PushSetUpstream instead of Push.
  auto pushed = push(kUnborn, PushTarget{"fork", "refs/heads/x", std::string(40, 'b'), true});
  ASSERT_TRUE(pushed);
  const SyncRequest push_request{
      "/repo/sub", "/repo", "fork", "fresh", "refs/heads/fresh",       "refs/heads/x", std::string(40, 'b'),
      kUnborn,     7,       3,      true,    SyncKind::PushSetUpstream};
  EXPECT_EQ(*pushed, push_request);
  EXPECT_EQ(push(kOnMain, PushTarget{"o", "refs/heads/main", {}, false})->kind, SyncKind::Push);

  // A lease repeats the failed push under a new operation ID and kind. All else stays, including
  // the set-upstream flag, so the retry still records the upstream.
  auto lease = SyncRequest::force_with_lease(9, *pushed);
  ASSERT_TRUE(lease);
  SyncRequest expected = push_request;
  expected.operation_id = 9;
  expected.kind = SyncKind::ForceWithLease;
  EXPECT_EQ(*lease, expected);

  EXPECT_EQ(pushed->summary(), (SyncSummary{"fork", "fresh", std::string(40, 'b'), 7, SyncKind::PushSetUpstream}));
  EXPECT_EQ(fetched->summary(), (SyncSummary{"origin", {}, {}, 1, SyncKind::Fetch}));
}

TEST(SyncRequestBuilders, ForceWithLeaseOnlyAfterAPushWithAnExpectedId) {
  auto plain = *push(kOnMain, PushTarget{"origin", "refs/heads/main", {}, false});
  // Edited after building, because the push builder would already refuse 39 digits. This shows
  // that the lease checks the ID again and does not rely on the earlier validation.
  auto bad_oid = plain;
  bad_oid.expected_oid = std::string(39, 'a');
  auto with_oid = *push(kOnMain, PushTarget{"origin", "refs/heads/main", std::string(40, 'a'), false});
  // The kind is checked before the ID: the pull carries a valid 40-digit ID and is refused all the
  // same. A lease is no normal push either, so one lease cannot be built from another.
  struct Case {
    std::string what;
    SyncRequest failed;
    std::string outcome;
  } cases[] = {
      {"fetch", *SyncRequest::fetch(1, "/r", "/r", 1, kOnMain, "origin"),
       "force-with-lease is available only after a rejected normal push"},
      {"pull", *pull(kOnMain, ConfiguredUpstream{"o", "refs/heads/main", {}, std::string(40, 'a'), {}, {}}),
       "force-with-lease is available only after a rejected normal push"},
      {"lease", *SyncRequest::force_with_lease(2, with_oid),
       "force-with-lease is available only after a rejected normal push"},
      {"push without id", plain, "force-with-lease requires an explicit expected remote object ID"},
      {"push with a short id", bad_oid, "the expected remote object ID is not hexadecimal"},
      {"push", with_oid, "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(SyncRequest::force_with_lease(3, c.failed)), c.outcome) << c.what;
}

TEST(SynchronizationArguments, OneFixedCommandLinePerKind) {
  const std::string x(40, 'e');
  // Dereferences the builder's result without a check, so callers have to pass values that the
  // builder accepts.
  auto plan_push = [&](const HeadState& head, bool set_upstream, std::optional<std::string> oid = std::nullopt) {
    return *push(head, PushTarget{"origin", "refs/heads/main", std::move(oid), set_upstream});
  };
  auto lease_of = [&](const SyncRequest& failed) { return *SyncRequest::force_with_lease(8, failed); };
  auto pull_request = *pull(kOnMain, ConfiguredUpstream{"origin", "refs/heads/base", {}, {}, {}, {}});
  // The builders never leave out a required field, so these three requests lose one after being
  // built. Only then can the refusals in `synchronization_arguments` be reached.
  auto without_merge_ref = pull_request;
  without_merge_ref.remote_ref.reset();
  auto lease_without_oid = lease_of(plan_push(kOnMain, false, x));
  lease_without_oid.expected_oid.reset();
  auto push_without_source = plan_push(kOnMain, false);
  push_without_source.source_ref.reset();
  // A request the builders never make: the flag alone still asks Git to record the upstream.
  auto flagged_push = plan_push(kOnMain, false);
  flagged_push.set_upstream = true;
  // A plain push sends the commit ID, so a commit made after planning is not sent along. Setting
  // an upstream needs a branch as the source, and an unborn branch has no commit; both send the
  // branch ref instead. The `--` keeps a remote such as `-origin` from being read as an option.
  // With `core.editor=true` an editor call ends at once, so a pull cannot wait for input. The
  // lease spells out ref and ID, so Git does not fall back on its tracking ref.
  struct Case {
    std::string what;
    SyncRequest request;
    std::vector<std::string> args;
  } cases[] = {
      {"fetch",
       *SyncRequest::fetch(1, "/r/sub", "/r", 1, kDetached, "-origin"),
       {"fetch", "--progress", "--", "-origin"}},
      {"pull", pull_request, {"-c", "core.editor=true", "pull", "--no-edit", "--", "origin", "refs/heads/base"}},
      {"push sends the planned commit",
       plan_push(kOnMain, false),
       {"push", "--porcelain", "--", "origin", kC + ":refs/heads/main"}},
      {"push of an unborn branch sends the branch ref",
       plan_push(kUnborn, false),
       {"push", "--porcelain", "--", "origin", "refs/heads/fresh:refs/heads/main"}},
      {"push setting the upstream sends the branch ref",
       plan_push(kOnMain, true),
       {"push", "--porcelain", "--set-upstream", "--", "origin", "refs/heads/main:refs/heads/main"}},
      {"flag without the kind",
       flagged_push,
       {"push", "--porcelain", "--set-upstream", "--", "origin", "refs/heads/main:refs/heads/main"}},
      {"lease",
       lease_of(plan_push(kOnMain, false, x)),
       {"push", "--porcelain", "--force-with-lease=refs/heads/main:" + x, "--", "origin", kC + ":refs/heads/main"}},
      {"lease keeping set-upstream",
       lease_of(plan_push(kOnMain, true, x)),
       {"push", "--porcelain", "--set-upstream", "--force-with-lease=refs/heads/main:" + x, "--", "origin",
        "refs/heads/main:refs/heads/main"}},
      {"pull without merge ref", without_merge_ref, {"the synchronization request is missing a required ref"}},
      {"push without source", push_without_source, {"the synchronization request is missing a required ref"}},
      {"lease without expected id",
       lease_without_oid,
       {"force-with-lease requires an explicit expected remote object ID"}},
  };
  for (const auto& c : cases) EXPECT_EQ(arguments(c.request), c.args) << c.what;
}

// While the repository is untrusted, a synchronisation names Git's (or the user's) upload-pack or
// receive-pack of the remote it talks to on its command line, and stays out of the submodules
// when one names a transport program; trusted, the record is empty and clears all of it.
TEST(SynchronizationArguments, TransportProgramsHeldBackByTheRepository) {
  // The command is looked up by the remote's exact name: a fetch or pull from `-origin` takes its
  // `uploadpack` entry, a push its `receivepack` entry. The `other` entry must appear in no
  // command line.
  repository::HeldBack held;
  held.sync_overrides = {{"protocol.ext.allow", "never"}};
  held.transport_commands = {{"remote.-origin.uploadpack", "git-upload-pack"},
                             {"remote.-origin.receivepack", "/usr/local/bin/git-receive-pack"},
                             {"remote.other.uploadpack", "/mine"}};
  // The submodule's URL uses the `ext::` transport, which runs a command. Fetch and push leave
  // submodules out with differently spelled options.
  repository::HeldBack with_submodule;
  with_submodule.submodules = {{"sub", std::nullopt, {}, {{"remote.origin.url", "ext::sh -c x", ""}}}};
  // A clean filter runs on file content and not while talking to a remote, so this record must
  // leave the fetch arguments as they are.
  repository::HeldBack submodule_filter;
  submodule_filter.submodules = {{"sub", std::nullopt, {"f"}, {{"filter.f.clean", "./f", ""}}}};

  // Takes the request by value, so the shared fetch, pull and push requests stay without a record
  // for the next row.
  const auto held_back = [](SyncRequest request, const repository::HeldBack& record) {
    request.hold_back(record);
    return request;
  };
  const auto fetch = *SyncRequest::fetch(1, "/r", "/r", 1, kOnMain, "-origin");
  const auto pull_request = *pull(kOnMain, ConfiguredUpstream{"-origin", "refs/heads/base", {}, {}, {}, {}});
  const auto push_request = *push(kOnMain, PushTarget{"-origin", "refs/heads/main", std::nullopt, false});
  // The last row applies the full record and then an empty one. The second replaces the first
  // instead of adding to it, so no option from the first remains.
  struct Case {
    std::string what;
    SyncRequest request;
    std::vector<std::string> args;
  } cases[] = {
      {"fetch", held_back(fetch, held), {"fetch", "--progress", "--upload-pack=git-upload-pack", "--", "-origin"}},
      {"pull",
       held_back(pull_request, held),
       {"-c", "core.editor=true", "pull", "--no-edit", "--upload-pack=git-upload-pack", "--", "-origin",
        "refs/heads/base"}},
      {"push",
       held_back(push_request, held),
       {"push", "--porcelain", "--receive-pack=/usr/local/bin/git-receive-pack", "--", "-origin",
        kC + ":refs/heads/main"}},
      {"another remote's command is not this one's",
       held_back(*SyncRequest::fetch(1, "/r", "/r", 1, kOnMain, "third"), held),
       {"fetch", "--progress", "--", "third"}},
      {"a submodule's transport",
       held_back(fetch, with_submodule),
       {"fetch", "--progress", "--no-recurse-submodules", "--", "-origin"}},
      {"a submodule's push",
       held_back(push_request, with_submodule),
       {"push", "--porcelain", "--recurse-submodules=no", "--", "-origin", kC + ":refs/heads/main"}},
      {"a submodule's filter is no transport",
       held_back(fetch, submodule_filter),
       {"fetch", "--progress", "--", "-origin"}},
      {"trusted",
       held_back(held_back(pull_request, held), {}),
       {"-c", "core.editor=true", "pull", "--no-edit", "--", "-origin", "refs/heads/base"}},
  };
  for (const auto& c : cases) EXPECT_EQ(arguments(c.request), c.args) << c.what;
  // This flag changes none of the arguments compared above, so it is checked on its own: set after
  // the record with the `protocol.ext.allow` override, cleared again by an empty one.
  EXPECT_TRUE(held_back(fetch, held).ext_held_back);
  EXPECT_FALSE(held_back(held_back(fetch, held), {}).ext_held_back);
}

}  // namespace
}  // namespace ovix::git::remote
