// `job KIND REPO`: one repository-load job body run through a real slot and its channel, the
// answer printed field by field. KIND is discovery, history, details, files, refs (the pair:
// both halves, branches and tags first), or remotes. --cancel-before raises the job's flag as it
// is started, before its first Git command. The job bodies run "git" as found through PATH;
// --program P puts P first in PATH under that name.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "git_options.hpp"
#include "load_failure_print.hpp"
#include "model/repository_load.hpp"
#include "probe.hpp"
#include "tasks/load_jobs.hpp"

namespace ovix::probe {
namespace {

using app::Action;
using app::Effect;

constexpr const char* kUsage = "job KIND REPO [--commit ID] [--offset N] [--cancel-before] [--program P]";

// The commit serves only the details and files kinds, and the offset only history; other kinds
// accept these options and ignore them.
struct JobArgs {
  std::string kind;
  std::filesystem::path repository;
  std::string commit = "HEAD";
  std::uint64_t offset = 0;
  bool cancel_before = false;
  std::optional<std::string> program;
};

// Options may stand anywhere. A word that matches no option, or an option that lacks its value,
// lands among the positionals and is caught by their count: "files repo --commit" gives three
// words and so no result.
std::optional<JobArgs> parse(std::span<const std::string> args) {
  JobArgs parsed;
  std::vector<std::string> positionals;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--cancel-before") {
      parsed.cancel_before = true;
    } else if (args[i] == "--program" && i + 1 < args.size()) {
      parsed.program = args[++i];
    } else if (args[i] == "--commit" && i + 1 < args.size()) {
      parsed.commit = args[++i];
    } else if (args[i] == "--offset" && i + 1 < args.size()) {
      auto n = parse_count(args[++i]);
      if (!n) return std::nullopt;
      parsed.offset = *n;
    } else {
      positionals.push_back(args[i]);
    }
  }
  if (positionals.size() != 2) return std::nullopt;
  parsed.kind = positionals[0];
  parsed.repository = positionals[1];
  return parsed;
}

// Each job request carries this id, and the id printed at the end is the one the answer brought
// back, so request_id=7 shows that it made the round trip.
constexpr std::uint64_t kRequestId = 7;

// The slot's start, raising the job's flag first when asked to.
template <class Request, class Result>
typename tasks::WorkSlot<Request, Result>::Start starting(typename tasks::WorkSlot<Request, Result>::Start start,
                                                          bool cancel_before) {
  // The wrapper owns the real start function and raises the flag on the very token that it then
  // passes on, so the job body begins with a cancelled token.
  return [start = std::move(start), cancel_before](Request request, platform::CancelToken token,
                                                   tasks::Sender<Result> sender) {
    if (cancel_before) token.cancel();
    return start(std::move(request), std::move(token), std::move(sender));
  };
}

// Takes one message by polling about every millisecond for up to two minutes, and gives nothing
// when the time runs out. The limit keeps the probe from hanging on a job that does not answer;
// the steady clock keeps it unaffected by changes to the system time.
template <class T>
std::optional<T> await(tasks::Receiver<T>& receiver) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto message = receiver.try_recv()) return message;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// One request through its slot; the answer, after the slot was told of it.
template <class Request, class Result>
std::optional<Result> run_through_slot(typename tasks::WorkSlot<Request, Result>::Start start, Request request,
                                       bool cancel_before) {
  // The slot is local and owns the receiver, so it has to stay alive until await has returned.
  tasks::WorkSlot<Request, Result> slot(starting<Request, Result>(std::move(start), cancel_before));
  // A start that was refused and an answer that did not come both end as an empty result; the
  // callers print "no answer" for either.
  if (auto started = slot.submit(std::move(request)); !started) return std::nullopt;
  auto answer = await(slot.receiver());
  // The slot is told with the id taken from the answer, not with the one that was sent.
  if (answer) (void)slot.finish(answer->request_id);
  return answer;
}

// Prints the message as a plain field and returns 0, unlike print_load_failure, which ends in an
// error line and 1. A job that reports a failure has still answered, so the probe's exit status
// stays 0.
int print_failure_fields(const git::LoadFailure& failure) {
  std::printf("outcome=failure\n");
  const std::string_view kind = failure_kind_name(failure.kind);
  std::printf("failure_kind=%.*s\n", static_cast<int>(kind.size()), kind.data());
  if (failure.path) std::printf("failure_path=%s\n", escape(failure.path->native()).c_str());
  std::printf("message=%s\n", escape(failure.message).c_str());
  return 0;
}

void print_request_id(std::uint64_t id) { std::printf("request_id=%llu\n", static_cast<unsigned long long>(id)); }

// The printer runs only on a loaded value; a failure prints its own fields in its place, so
// callers need no check of their own.
template <class Value, class Print>
void print_outcome(const std::expected<Value, git::LoadFailure>& outcome, Print print) {
  if (!outcome) {
    print_failure_fields(outcome.error());
    return;
  }
  std::printf("outcome=ok\n");
  print(*outcome);
}

// Loads the repository's context here, outside any slot, to obtain the HEAD that a remotes request
// needs. A failed load, a bare repository or a folder that is no repository yields a default
// detached HEAD, so the remotes job is still started and gives its own answer.
git::repository::HeadState head_of(const std::filesystem::path& repository) {
  auto loaded = model::load_context(repository, model::DiscoveryGeneration{0}, model::discovery_settings(), {});
  if (loaded) {
    if (const auto* ready = std::get_if<model::RepositoryLoad::Ready>(&loaded->value)) return ready->context->head();
  }
  return git::repository::HeadState{git::repository::HeadState::Detached{}};
}

// Both halves share one answer type: the half field gives the label, while the alternative held by
// the outcome decides which counts are printed.
void print_refs_half(const Action::RefsLoaded& half) {
  std::printf("half=%s\n", half.half == app::RefsHalf::BranchesAndTags ? "refs" : "stashes");
  print_outcome(half.outcome, [](const Action::RefsLoaded::Lists& lists) {
    if (const auto* refs = std::get_if<git::RefLists>(&lists)) {
      std::printf("branches=%zu\ntags=%zu\n", refs->branches.size(), refs->tags.size());
    } else {
      std::printf("stashes=%zu\n", std::get<std::vector<git::stash::StashEntry>>(lists).size());
    }
  });
  print_request_id(half.request_id);
}

// Runs two jobs from one request in a slot that delivers both answers through a single receiver,
// which is why it doesn't go through run_through_slot.
int run_refs_pair(const JobArgs& args) {
  // Does for this slot what starting does for a WorkSlot: wraps a spawn function so that the flag
  // is raised before the half begins. It is applied to both halves.
  auto start = [&](auto spawn) {
    return [spawn, cancel_before = args.cancel_before](Effect::LoadRefs request, platform::CancelToken token,
                                                       tasks::Sender<Action::RefsLoaded> sender) {
      if (cancel_before) token.cancel();
      return spawn(std::move(request), std::move(token), std::move(sender));
    };
  };
  tasks::RefsAndStashesSlot slot(start(tasks::spawn_refs), start(tasks::spawn_stashes));
  Effect::LoadRefs request{args.repository, args.repository, {}, kRequestId};
  if (auto started = slot.start(request); !started) return fail(started.error().display_with_step());
  // The halves may answer in either order, so each is stored under its enumerator's value and
  // printed by position. This relies on the values being 0 and 1, with branches and tags at 0.
  std::optional<Action::RefsLoaded> halves[2];
  for (int i = 0; i < 2; ++i) {
    auto half = await(slot.receiver());
    if (!half) return fail("no answer");
    // The slot is told before the answer is moved into the array, while its fields are still
    // intact.
    slot.finish(half->half, half->request_id);
    halves[static_cast<int>(half->half)] = std::move(*half);
  }
  // Each half was reported as finished above, so a slot that still counts as running has lost
  // track of one, and the probe reports that as an error.
  if (slot.running()) return fail("the pair is still running after both halves answered");
  print_refs_half(*halves[0]);
  print_refs_half(*halves[1]);
  return 0;
}

// A folder holding `git` as a link to `program` (a bare name is looked up in PATH), put first in
// PATH for the rest of the probe's run.
class ProgramAsGit {
 public:
  // When the folder can't be made, dir_ stays empty: PATH is left alone and the destructor removes
  // nothing.
  explicit ProgramAsGit(const std::string& program) {
    std::string link_dir = (std::filesystem::temp_directory_path() / "ovix-job-git-XXXXXX").native();
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // writable buffer.
    if (::mkdtemp(link_dir.data()) == nullptr) return;
    dir_ = link_dir;
    std::filesystem::path target = program;
    // Only a bare name is searched for; a program given with a slash is used as a path.
    if (target.native().find('/') == std::string::npos) {
      const char* path = std::getenv("PATH");
      std::string_view rest = path != nullptr ? path : "";
      // Tries one PATH entry per turn. With "/a:/b" the first turn tests /a and leaves "/b"; the
      // second finds no colon, tests /b and leaves an empty rest, which ends the loop. The view
      // points into the environment's own string, so PATH must not be set before the search is
      // over.
      while (!rest.empty()) {
        auto end = rest.find(':');
        std::filesystem::path candidate = std::filesystem::path(rest.substr(0, end)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
          target = candidate;
          break;
        }
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      }
    }
    std::error_code ignored;
    // The target is made absolute because a relative link would be resolved from the new folder
    // and not from the current directory.
    std::filesystem::create_symlink(std::filesystem::absolute(target, ignored), dir_ / "git", ignored);
    // The old entries stay behind the new folder, so other programs are still found and only `git`
    // is overridden.
    const char* path = std::getenv("PATH");
    const std::string value = dir_.native() + ":" + (path != nullptr ? path : "");
    ::setenv("PATH", value.c_str(), 1);
  }
  // Removes the folder with the link in it; remove_all doesn't follow the link, so the program
  // itself stays. PATH isn't put back.
  ~ProgramAsGit() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would remove the same folder a second time, or while the other object still needs it.
  ProgramAsGit(const ProgramAsGit&) = delete;
  ProgramAsGit& operator=(const ProgramAsGit&) = delete;

 private:
  std::filesystem::path dir_;
};

int run_job(std::span<const std::string> raw) {
  auto args = parse(raw);
  if (!args) return usage(kUsage);
  // Declared at function level so that the folder and its link last until the job has answered. It
  // must be filled before any job starts, since the job bodies look up `git` through PATH.
  std::optional<ProgramAsGit> program;
  if (args->program) program.emplace(*args->program);
  const auto& repo = args->repository;
  // Discovery can send several messages for one request, so it needs a loop of its own where
  // run_through_slot would stop at the first.
  if (args->kind == "discovery") {
    tasks::DiscoverySlot slot(starting<Effect::DiscoverRepository, tasks::DiscoveryAnswer>(
        tasks::spawn_repository_discovery, args->cancel_before));
    if (auto started = slot.submit({repo, kRequestId}); !started) return fail("no answer");
    std::optional<Action::RepositoryLoaded> answer;
    // Located and discovered messages are printed as they arrive; only a loaded message ends the
    // loop. The two-minute limit applies anew to each message.
    while (!answer) {
      auto message = await(slot.receiver());
      if (!message) return fail("no answer");
      if (auto* located = std::get_if<Action::RepositoryLocated>(&*message)) {
        std::printf("located=%s\n", escape(located->root.native()).c_str());
      } else if (auto* found = std::get_if<Action::RepositoryDiscovered>(&*message)) {
        std::printf("discovered=%s\n", escape(found->root.native()).c_str());
      } else {
        answer = std::get<Action::RepositoryLoaded>(std::move(*message));
      }
    }
    (void)slot.finish(answer->request_id);
    print_outcome(answer->outcome, [](const model::RepositoryLoad& load) {
      // The names are picked by the variant's index, so they must keep the order of
      // RepositoryLoad's alternatives.
      const char* names[] = {"not-repository", "bare", "ready"};
      std::printf("load=%s\n", names[load.value.index()]);
    });
    print_request_id(answer->request_id);
    return 0;
  }
  // The page size is the application's own constant; only the offset can be chosen on the command
  // line.
  if (args->kind == "history") {
    Effect::LoadHistoryPage request{repo, repo, {}, kRequestId, args->offset, Effect::LoadHistoryPage::kPageSize};
    auto answer = run_through_slot<Effect::LoadHistoryPage, Action::HistoryPageLoaded>(tasks::spawn_history_page,
                                                                                       request, args->cancel_before);
    if (!answer) return fail("no answer");
    print_outcome(answer->outcome, [](const git::history::HistoryPage& page) {
      std::printf("commits=%zu\noffset=%zu\nmore=%s\n", page.commits.size(), page.offset,
                  page.has_more ? "true" : "false");
      for (const auto& commit : page.commits) std::printf("subject=%s\n", escape(commit.subject).c_str());
    });
    print_request_id(answer->request_id);
    return 0;
  }
  if (args->kind == "details") {
    Effect::LoadCommitDetails request{repo, repo, args->commit, {}, kRequestId};
    auto answer = run_through_slot<Effect::LoadCommitDetails, Action::CommitDetailsLoaded>(
        tasks::spawn_commit_details, request, args->cancel_before);
    if (!answer) return fail("no answer");
    // Printed ahead of the outcome, so the commit is shown for a failed load too.
    std::printf("commit=%s\n", escape(answer->commit).c_str());
    print_outcome(answer->outcome, [](const git::history::CommitDetails& details) {
      std::printf("id=%s\nparents=%zu\n", escape(details.id).c_str(), details.parents.size());
    });
    print_request_id(answer->request_id);
    return 0;
  }
  if (args->kind == "files") {
    Effect::LoadCommitFiles request{repo, repo, args->commit, {}, kRequestId};
    auto answer = run_through_slot<Effect::LoadCommitFiles, Action::CommitFilesLoaded>(tasks::spawn_commit_files,
                                                                                       request, args->cancel_before);
    if (!answer) return fail("no answer");
    std::printf("commit=%s\n", escape(answer->commit).c_str());
    print_outcome(answer->outcome, [](const git::history::ChangedPaths& files) {
      std::printf("files=%zu\n", files.paths.size());
      for (const auto& path : files.paths) std::printf("path=%s\n", escape(path.native()).c_str());
    });
    print_request_id(answer->request_id);
    return 0;
  }
  if (args->kind == "refs") return run_refs_pair(*args);
  if (args->kind == "remotes") {
    // head_of finishes its own load before the slot starts, so --cancel-before affects the remotes
    // job alone.
    Effect::LoadRemotes request{repo, repo, head_of(repo), {}, kRequestId};
    auto answer = run_through_slot<Effect::LoadRemotes, Action::RemotesLoaded>(tasks::spawn_remotes, request,
                                                                               args->cancel_before);
    if (!answer) return fail("no answer");
    print_outcome(answer->outcome, [](const git::remote::RemoteList& list) {
      std::printf("remotes=%zu\n", list.remotes.size());
      for (const auto& remote : list.remotes) std::printf("remote=%s\n", escape(remote.name).c_str());
    });
    print_request_id(answer->request_id);
    return 0;
  }
  // An unknown KIND is noticed only here, after the comparisons above; parse checks just the
  // number of words.
  return usage(kUsage);
}

const Registrar reg{"job", kUsage, &run_job};

}  // namespace
}  // namespace ovix::probe
