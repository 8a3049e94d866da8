// The queue effects of the shell and the inbox draining their answers, the terminal hand-off around an interactive
// synchronisation, pane commands and the clipboard, on a recording terminal.

#include "shell/execute_effects.hpp"
#include "shell/result_inbox.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "git/command/runner.hpp"
#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/recording_terminal.hpp"
#include "support/temp_dir.hpp"
#include "tasks/gate.hpp"
#include "terminal/run_released.hpp"

namespace ovix::shell {
namespace {

using app::Effect;
using git::mutation::MutationOutcome;
using git::mutation::MutationRequest;
using git::mutation::MutationResult;
using git::remote::SyncKind;
using git::remote::SyncOutcome;
using git::remote::SyncRequest;
using git::remote::SyncResult;
using Log = std::vector<std::string>;

// One path serves as both worktree and repository. The single label becomes the commit subject in
// `committing`, so reading subjects back with `git log` shows which requests ran and in what
// order.
MutationRequest mutation(const std::filesystem::path& repository, std::uint64_t id, std::string label) {
  MutationRequest r;
  r.worktree_path = repository;
  r.repository_path = repository;
  r.labels = {std::move(label)};
  r.request_id = id;
  r.kind = git::mutation::MutationKind::Commit;
  return r;
}

SyncRequest sync(const std::filesystem::path& worktree, std::uint64_t operation_id, SyncKind kind) {
  SyncRequest r;
  r.repository = worktree;
  r.worktree = worktree;
  r.remote = "origin";
  r.operation_id = operation_id;
  r.kind = kind;
  return r;
}

// Starts as a plain command failure. `holding` overwrites the failure kind for a raised token,
// while the interactive runner of the fixture returns it unchanged.
SyncOutcome outcome_of(const SyncRequest& r, std::string message) {
  SyncOutcome outcome;
  outcome.request = r;
  outcome.message = std::move(message);
  outcome.failure_kind = git::GitFailureKind{git::GitFailureKind::Command{}};
  return outcome;
}

// Commits with the request's label once the test opens the request's gate.
tasks::MutationService committing(std::shared_ptr<test::Gate> gate) {
  // The gate is captured by value, so the service shares ownership and can still wait on it from a
  // worker.
  return [gate](const MutationRequest& r, const git::GitSettings& settings, const platform::CancelToken& cancel,
                const git::mutation::MutationProgress&) -> MutationResult {
    MutationOutcome failed;
    failed.request_id = r.request_id;
    failed.repository = r.repository_path;
    // When the wait reports false no commit is made, and the answer carries just the request's id
    // and repository.
    if (!gate->wait(r.request_id)) return failed;
    // `--allow-empty` lets each request commit without touching a file, so the tests need no
    // changes in the worktree. The request must carry at least one label, since the first is used
    // as the message.
    auto out = git::run(settings,
                        git::GitCommand::make(r.repository_path, {"commit", "-q", "--allow-empty", "-m", r.labels[0]}),
                        cancel);
    if (!out) return failed;
    git::mutation::MutationSuccess success;
    success.worktree = r.worktree_path;
    success.repository = r.repository_path;
    success.request_id = r.request_id;
    success.kind = r.kind;
    return success;
  };
}

// Synchronisations that hold until the test lets them go or their token is raised.
struct Holds {
  // Guards the two sets, which the test and the running synchronisations both touch. `stopped` is
  // atomic instead, so the tests read it without the lock.
  std::mutex lock;
  std::set<std::uint64_t> started;
  std::set<std::uint64_t> released;
  std::atomic<int> stopped{0};

  // `ids` must be one of this object's own sets, because the lock taken here protects nothing
  // else.
  bool has(const std::set<std::uint64_t>& ids, std::uint64_t id) {
    std::lock_guard guard(lock);
    return ids.contains(id);
  }
  void add(std::set<std::uint64_t>& ids, std::uint64_t id) {
    std::lock_guard guard(lock);
    ids.insert(id);
  }
};

// Polls `done` for up to 20 s.
bool eventually(const std::function<bool()>& done) {
  // 4000 sleeps of 5 ms give the 20 s. After the loop `done` is asked once more, even when it has
  // just held, so it has to be repeatable and free of side effects. Nothing is drained here; a
  // condition that depends on an answer being taken needs `drain_until`.
  for (int i = 0; i < 4000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// Answers Cancelled when its token is raised, else succeeds once released.
tasks::SyncService holding(std::shared_ptr<Holds> holds) {
  return [holds](const SyncRequest& r, const git::GitSettings&, const platform::CancelToken& cancel,
                 const tasks::SyncProgressReporter&) -> SyncResult {
    // Recorded before the hold begins, so a test can wait until the operation is really running
    // before it cancels or releases it.
    holds->add(holds->started, r.operation_id);
    // The result is not used. The token is read again below, so cancellation wins when both
    // conditions hold, and a hold that runs out its 20 s answers as a success.
    eventually([&] { return cancel.is_cancelled() || holds->has(holds->released, r.operation_id); });
    if (cancel.is_cancelled()) {
      // Counted before the answer is returned, so a test that has seen the effect of that answer
      // also sees the new count.
      ++holds->stopped;
      auto outcome = outcome_of(r, "stopped");
      outcome.failure_kind = git::GitFailureKind{git::GitFailureKind::Cancelled{}};
      return outcome;
    }
    return git::remote::SyncSuccess{r, std::nullopt};
  };
}

// Runs effects against a recording terminal and controllable services. The terminal's steps and
// the interactive runner write to one shared log, which is how a test sees where Git ran among the
// terminal changes. `gate` holds commits back and `holds` holds background synchronisations, so
// the tests decide when each one finishes.
struct QueueEffects : testing::Test {
  std::shared_ptr<test::TerminalSteps> steps = std::make_shared<test::TerminalSteps>();
  std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
  std::shared_ptr<Holds> holds = std::make_shared<Holds>();
  std::optional<ShellTerminal> shell;
  std::unique_ptr<Workers> workers;
  app::App app{"/wt", {}};
  bool needs_redraw = false;

  // The table tests call this again for each case to get a fresh terminal. Failures planted by the
  // previous case are therefore cleared first, before the modes are opened.
  void SetUp() override {
    steps->failing.clear();
    auto modes =
        terminal::TerminalModes::open({}, /*mouse_capture=*/true, false, std::make_shared<test::RecordingModes>(steps));
    ASSERT_TRUE(modes.has_value());
    shell.emplace(tui::Terminal(std::make_unique<test::RecordingScreen>(steps)), std::move(*modes), theme::Theme{},
                  terminal::TerminalCapabilities{});
    // The three services are the gated commits, the held synchronisations, and the interactive
    // runner. The last one starts no process: it logs "git" and answers at once with a failed
    // outcome.
    workers = std::make_unique<Workers>(std::nullopt, theme::ColorDepth::TrueColor,
                                        Queues(committing(gate), holding(holds), [this](const SyncRequest& r) {
                                          steps->log.push_back("git");
                                          return SyncResult{outcome_of(r, "interactive")};
                                        }));
    // Done last, so that steps recorded while building this terminal or replacing the previous one
    // do not count and the log starts empty for the test.
    steps->log.clear();
  }

  std::expected<Flow, platform::IoError> perform(app::Effects effects) {
    return perform_effects(effects, *shell, *workers, needs_redraw);
  }
  // Hands over the app as well, which `perform` leaves out; the hand-off tests send their
  // interactive synchronisation through here.
  std::expected<Flow, platform::IoError> perform_with_app(const Effect& effect) {
    return perform_effects({effect}, *shell, *workers, needs_redraw, &app);
  }
  // Drains as the event loop does until `done` holds.
  bool drain_until(const std::function<bool()>& done) {
    // Drains at least once before asking `done`, then pauses 5 ms between tries, for 4000 tries.
    // Waiting work of a repository starts when a drain takes the previous answer, so conditions on
    // the queue need this loop rather than `eventually`.
    for (int i = 0; i < 4000; ++i) {
      input::PendingKeys keys;
      input::PointerCapture pointer;
      auto flow = ResultInbox(*workers).drain(app, *shell, needs_redraw, keys, pointer);
      EXPECT_TRUE(flow.has_value());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(QueueEffects, ChangesOfOneRepositoryRunInOrderAndOthersAtOnce) {
  test::GitRepo first;
  test::GitRepo other;
  first.commit_file("f", "1\n", "base");
  other.commit_file("f", "1\n", "base");
  auto& queue = workers->queues.mutations;

  auto flow = perform({Effect{Effect::RunMutation{mutation(first.path(), 1, "one")}},
                       Effect{Effect::RunMutation{mutation(first.path(), 2, "two")}},
                       Effect{Effect::RunMutation{mutation(other.path(), 3, "elsewhere")}}});
  ASSERT_TRUE(flow.has_value());
  EXPECT_FALSE(needs_redraw);
  // The other repository does not wait for the first one's change.
  ASSERT_TRUE(gate->called(1));
  ASSERT_TRUE(gate->called(3));
  // Change 3 is let go while change 1 is still held. If the two repositories shared one line, this
  // change could not finish and the drain below would run out of tries.
  gate->open(3);
  ASSERT_TRUE(drain_until([&] { return !queue.is_running(other.path()); }));
  EXPECT_EQ(other.git("log -1 --format=%s"), "elsewhere\n");
  // Change 2 is still queued, as change 1 of the same repository has not been let go.
  EXPECT_EQ(queue.waiting(first.path()), 1U);

  // The drain step that takes the first change's answer starts the second one.
  gate->open(1);
  ASSERT_TRUE(drain_until([&] { return queue.waiting(first.path()) == 0; }));
  // There is no race here: change 2 has left the waiting line, but its gate stays closed until the
  // test opens it below.
  EXPECT_TRUE(queue.is_running(first.path()));
  ASSERT_TRUE(gate->called(2));
  gate->open(2);
  ASSERT_TRUE(drain_until([&] { return !queue.is_running(first.path()); }));
  // Git lists the newest first, so this reads as base, then one, then two.
  EXPECT_EQ(first.git("log -3 --format=%s"), "two\none\nbase\n");
  // Changes 1 and 3 may reach the gate in either order, so just the total and the last call are
  // checked.
  ASSERT_EQ(gate->calls().size(), 3U);
  EXPECT_EQ(gate->calls().back(), 2U);
}

// The zero timeout makes this a look without waiting. It reads nothing from the descriptor, so
// asking does not silence the bell.
bool bell_rung(int fd) {
  pollfd poll_fd{fd, POLLIN, 0};
  return ::poll(&poll_fd, 1, 0) == 1;
}

// A job's answers ring the bell the loop waits on; a drain that finds nothing more leaves it quiet,
// and the next answer rings it again.
TEST_F(QueueEffects, TheInboxIsWhereTheBellRingsAndFallsQuiet) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "base");
  auto& queue = workers->queues.mutations;
  ResultInbox inbox(*workers);
  ASSERT_GE(inbox.bell_fd(), 0);
  // The second round shows that a bell which has fallen quiet rings again for a later answer.
  for (std::uint64_t id : {1, 2}) {
    ASSERT_TRUE(perform({Effect{Effect::RunMutation{mutation(repo.path(), id, "change")}}}).has_value());
    ASSERT_TRUE(gate->called(id));
    gate->open(id);
    // Waits without draining, since a drain could silence the bell before it is seen.
    ASSERT_TRUE(eventually([&] { return bell_rung(inbox.bell_fd()); })) << id;
    ASSERT_TRUE(drain_until([&] { return !queue.is_running(repo.path()); })) << id;
    // The last answer may have rung after the drain silenced the bell but before it read the answer.
    input::PendingKeys keys;
    input::PointerCapture pointer;
    ASSERT_TRUE(inbox.drain(app, *shell, needs_redraw, keys, pointer).has_value());
    EXPECT_FALSE(bell_rung(inbox.bell_fd())) << id;
  }
  EXPECT_EQ(repo.git("log -2 --format=%s"), "change\nchange\n");
}

TEST_F(QueueEffects, CancelFetchStopsOnlyTheRunningFetchItNames) {
  test::GitRepo a;
  test::GitRepo b;
  auto& queue = workers->queues.synchronizations;
  ASSERT_TRUE(perform({Effect{Effect::StartSync{sync(a.path(), 1, SyncKind::Fetch)}},
                       Effect{Effect::StartSync{sync(a.path(), 2, SyncKind::Fetch)}},
                       Effect{Effect::StartSync{sync(b.path(), 3, SyncKind::Push)}}})
                  .has_value());
  // Both must be running before the cancellations are sent: fetch 1 holds up fetch 2 in the first
  // repository, and push 3 runs in the other.
  ASSERT_TRUE(eventually([&] { return holds->has(holds->started, 1) && holds->has(holds->started, 3); }));
  // Another operation id, the waiting fetch, a push: nothing stops.
  ASSERT_TRUE(perform({Effect{Effect::CancelFetch{a.path(), 7}}, Effect{Effect::CancelFetch{a.path(), 2}},
                       Effect{Effect::CancelFetch{b.path(), 3}}})
                  .has_value());
  // Gives a wrongly raised token time to show. A held synchronisation looks at its token about
  // every 5 ms, so 100 ms covers many looks.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(holds->stopped, 0);
  EXPECT_FALSE(holds->has(holds->started, 2));

  ASSERT_TRUE(perform({Effect{Effect::CancelFetch{a.path(), 1}}}).has_value());
  // The stopped fetch answers like any other; its answer starts the waiting one.
  ASSERT_TRUE(drain_until([&] { return holds->has(holds->started, 2); }));
  EXPECT_EQ(holds->stopped, 1);
  holds->add(holds->released, 2);
  holds->add(holds->released, 3);
  ASSERT_TRUE(drain_until([&] { return !queue.is_running(a.path()) && !queue.is_running(b.path()); }));
  // Still one: fetch 2 and push 3 ended by being released. The earlier request to cancel fetch 2
  // while it waited was not kept and applied once it started.
  EXPECT_EQ(holds->stopped, 1);
}

TEST_F(QueueEffects, TheHandOffReleasesRunsGitAcquiresClearsAndForgetsWhatWasSent) {
  // Values other than the defaults are planted here, so the checks at the end can tell that the
  // hand-off reset them.
  shell->last_working_directory = "/wt";
  shell->progress_state = 3;
  shell->shape_state.last_frame = "x";
  auto flow = perform_with_app(Effect{Effect::InteractiveSync{sync("/wt", 4, SyncKind::Pull)}});
  ASSERT_TRUE(flow.has_value()) << flow.error().display_with_step();
  // The runner answered with a failed outcome, yet the loop goes on: a failed synchronisation is
  // not an error of the hand-off itself.
  EXPECT_EQ(*flow, Flow::Continue);
  // Acquiring undoes the release in reverse order: the mouse goes off first and comes back last,
  // raw mode goes off last and comes back first. Git runs between the two halves, with the
  // terminal fully released.
  EXPECT_EQ(steps->log, (Log{"mouse off", "cursor show", "alt off", "raw off", "git", "raw on", "alt on", "cursor hide",
                             "mouse on", "clear"}));
  EXPECT_TRUE(needs_redraw);
  EXPECT_TRUE(shell->modes.acquired);
  // Another program has had the terminal, so what was last sent no longer describes it. With these
  // memories kept, a later update could be skipped as unchanged.
  EXPECT_EQ(shell->last_working_directory, std::nullopt);
  EXPECT_EQ(shell->progress_state, 0);
  EXPECT_EQ(shell->shape_state, terminal::ulmar::GridShapeState{});
}

// The signal mask of one status line of /proc/PID/status ("SigIgn:\t0000000000000002").
std::uint64_t signal_mask(const std::string& status, const std::string& name) {
  // For "SigIgn" the digits begin 8 characters after the match: 6 for the name, then the colon and
  // the tab. The 16 hex digits are read as one number, so 0000000000000002 gives 2, the bit of
  // signal 2, SIGINT.
  const auto at = status.find(name + ":\t");
  // A missing line also reads as an empty mask, so a caller expecting zero must first make sure
  // that the status text is there.
  if (at == std::string::npos) return 0;
  return std::stoull(status.substr(at + name.size() + 2, 16), nullptr, 16);
}

// Signal n has bit n - 1 in these masks. SIGINT is 2 and SIGQUIT is 3, giving 0x2 and 0x4,
// together 0x6.
constexpr std::uint64_t kInterruptKeys = (1ULL << (SIGINT - 1)) | (1ULL << (SIGQUIT - 1));

// The run's own hand-off: real Git fetches while this process catches the interrupt and quit keys
// with a handler, so that Git and what it starts have them at their defaults, and this process's
// dispositions come back afterwards.
TEST_F(QueueEffects, TheRunsHandOffRunsGitWithTheInterruptKeysAtTheirDefaults) {
  using test::rev_parse;
  using test::shell_quote;
  test::LocalRemote remote;
  test::GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  test::TempDir seen;
  // The upload-pack Git starts for the fetch notes what it was given and what this process does.
  const std::string pack = "grep -E '^Sig(Ign|Blk)' /proc/self/status > " + shell_quote((seen.path() / "child").string()) +
                           "; grep -E '^SigCgt' /proc/" + std::to_string(::getpid()) + "/status > " +
                           shell_quote((seen.path() / "shell").string()) + "; git-upload-pack";
  // Git runs this value through the shell with the repository path appended, so `git-upload-pack`
  // has to come last in the command to receive that path.
  a.sh("git config remote.origin.uploadpack " + shell_quote(pack));
  SyncRequest request = sync(a.path(), 6, SyncKind::Fetch);
  request.head = git::repository::HeadState{git::repository::HeadState::Branch{"main", rev_parse(a, "HEAD")}};

  // With a null new action `sigaction` just reads the current one, kept here to compare with the
  // disposition after the hand-off.
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
  // Uses default queues instead of the fixture's workers, whose interactive runner would log a
  // line and never start Git.
  Workers run_workers(std::nullopt, theme::ColorDepth::TrueColor, Queues());
  auto flow = perform_effects({Effect{Effect::InteractiveSync{request}}}, *shell, run_workers, needs_redraw, &app);
  ASSERT_TRUE(flow.has_value()) << flow.error().display_with_step();
  EXPECT_TRUE(needs_redraw);
  EXPECT_EQ(rev_parse(a, "refs/remotes/origin/main"), rev_parse(a, "HEAD"));

  const std::string child = seen.read("child");
  // Without this check an empty file would pass the two zero checks below, because `signal_mask`
  // gives 0 for a missing line.
  ASSERT_FALSE(child.empty());
  // Ignored and blocked signals stay so across exec, whereas caught ones return to their defaults.
  // Both masks must therefore be clear of the two keys for them to reach Git and its children
  // normally.
  EXPECT_EQ(signal_mask(child, "SigIgn") & kInterruptKeys, 0U) << child;
  EXPECT_EQ(signal_mask(child, "SigBlk") & kInterruptKeys, 0U) << child;
  // Here both bits must be set: while the fetch ran, this process had handlers for the two keys,
  // so pressing them would not end it.
  EXPECT_EQ(signal_mask(seen.read("shell"), "SigCgt") & kInterruptKeys, kInterruptKeys) << seen.read("shell");
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // No "git" entry appears between release and acquire, since the real runner does not write to
  // this log.
  EXPECT_EQ(steps->log, (Log{"mouse off", "cursor show", "alt off", "raw off", "raw on", "alt on", "cursor hide",
                             "mouse on", "clear"}));
}

TEST_F(QueueEffects, HandOffFailuresEndTheRunWithTheirTexts) {
  struct Case {
    std::vector<std::string> failing;
    std::string error;
    bool git_ran;
  } cases[] = {
      {{"raw off"}, "raw off failed", false},
      {{"alt on"}, "alt on failed", true},
      {{"clear"}, "clear failed", true},
      {{"alt on", "clear"}, "interactive handoff failed: alt on failed; terminal clear failed: clear failed", true},
  };
  // A single failure keeps its own text. When both restoring and clearing fail, the message joins
  // the two, so neither hides the other.
  for (const auto& c : cases) {
    SetUp();
    for (const auto& name : c.failing) steps->failing[name] = true;
    // `SetUp` does not reset this flag, so each case does it here.
    needs_redraw = false;
    auto flow = perform_with_app(Effect{Effect::InteractiveSync{sync("/wt", 4, SyncKind::Fetch)}});
    ASSERT_FALSE(flow.has_value()) << c.error;
    EXPECT_EQ(flow.error().message, c.error);
    EXPECT_FALSE(needs_redraw) << c.error;
    // A failed release keeps Git from starting. The other failures come after Git has run.
    EXPECT_EQ(std::ranges::count(steps->log, "git"), c.git_ran ? 1 : 0) << c.error;
    // The clear is tried exactly once in every case, even after a failed release or acquire, and a
    // step that fails is logged too.
    EXPECT_EQ(std::ranges::count(steps->log, "clear"), 1) << c.error;
  }
}

TEST_F(QueueEffects, RunReleasedReportsTheChildAndTheRestoration) {
  struct Case {
    bool child_fails;
    bool acquire_fails;
    std::string answer;
  } cases[] = {
      {false, false, "7"},
      {true, false, "child failed"},
      {false, true, "alt on failed"},
      {true, true, "interactive child failed: child failed; terminal restoration failed: alt on failed"},
  };
  for (const auto& c : cases) {
    SetUp();
    // Planted after `SetUp`, so the modes open normally and the failure strikes when they are
    // acquired again.
    if (c.acquire_fails) steps->failing["alt on"] = true;
    auto answer = terminal::run_released(shell->modes, [&]() -> std::expected<int, platform::IoError> {
      if (c.child_fails) return std::unexpected(platform::IoError::other("child failed"));
      return 7;
    });
    // Turns both kinds of answer into one text: the child's 7 as "7", or the error's message. In
    // the third case the child succeeded, but the failed restoration replaces its value.
    EXPECT_EQ(answer ? std::to_string(*answer) : answer.error().message, c.answer);
  }
}

TEST_F(QueueEffects, ClipboardAndPaneCommands) {
  const std::string copy = "\x1b]52;c;YS50eHQ=\x1b\\";
  // Outside the sibling terminal: nothing, and no failure.
  ASSERT_TRUE(perform({Effect{Effect::CopyToClipboard{"a.txt"}},
                       Effect{Effect::PaneCommand{app::effects::PaneCommandKind::Navigate, app::Direction::Left}}})
                  .has_value());
  EXPECT_EQ(steps->log, Log{});

  shell->capabilities.clipboard = true;
  ASSERT_TRUE(perform({Effect{Effect::CopyToClipboard{"a.txt"}}}).has_value());
  EXPECT_EQ(steps->log, Log{"sequence " + copy});
  EXPECT_TRUE(shell->modes.decorations_pending);
  // Copying writes to the terminal without disturbing the drawn frame, so no redraw is asked for.
  EXPECT_FALSE(needs_redraw);

  // One byte over the limit of 1048576. The failure also stops the list: the redraw that follows
  // is not performed, which the unset flag shows.
  auto too_long = perform({Effect{Effect::CopyToClipboard{std::string(1048577, 'x')}}, Effect{Effect::Redraw{}}});
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().message, "clipboard text is 1048577 bytes; maximum is 1048576");
  EXPECT_FALSE(needs_redraw);

  // Steps fail by their full log text. Unlike a terminal without the clipboard capability, where
  // the copy is silently skipped, a failed write is reported to the caller.
  steps->failing["sequence " + copy] = true;
  EXPECT_FALSE(perform({Effect{Effect::CopyToClipboard{"a.txt"}}}).has_value());
}

}  // namespace
}  // namespace ovix::shell
