/*
 * Runs a script line by line against an app::App and returns the lines each step prints. An action
 * line is applied to the app, the effects that come back are printed, and those that start work
 * are queued in pending_. `!perform` carries queued effects out in this process, while `!answer`
 * supplies a made-up result; both send the outcome through answer and apply, so a result can queue
 * further work. Their `#N` is a one-based position in pending_, and later entries move down when
 * an earlier one is removed.
 */
#include <fmt/format.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <istream>
#include <ostream>
#include <sstream>
#include <utility>

#include "app_script/action_text.hpp"
#include "app_script/action_words.hpp"
#include "app_script/app_script.hpp"
#include "app_script/value_syntax.hpp"
#include "tasks/diff_job.hpp"
#include "tasks/perform_config.hpp"
#include "tasks/perform_load.hpp"

namespace ovix::app_script {

namespace {

// Splits on whitespace alone and knows nothing of quotes, so `"not found"` becomes two words.
// Callers that need a quoted text read it from the raw line with final_text.
std::vector<std::string> words_of(std::string_view rest) {
  std::istringstream in{std::string(rest)};
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Stripping `\r` lets scripts with CRLF line ends run. The result is a view into the caller's
// bytes.
std::string_view trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// A reason may quote the script's own bytes: escaped as texts are, without the quotes.
std::string escaped(std::string_view reason) {
  const std::string quoted = app::syntax::quote_text(reason);
  // quote_text puts one quote at each end, so the size is at least two and the subtraction cannot
  // wrap.
  return quoted.substr(1, quoted.size() - 2);
}

// answer_failed casts the position of a name to git::LoadFailureKind, so the order here must
// follow that enum: "Command" at index 5 becomes the kind with value 5.
constexpr std::array<std::string_view, 7> kFailureKinds = {"Io",          "Spawn",   "Cancelled", "TimedOut",
                                                           "OutputLimit", "Command", "InvalidData"};

// Effects that start work stay pending; the rest are done once printed.
bool starts_work(const app::Effect& effect) {
  // The kinds are compared as a range, so an effect whose kind falls between these two is queued
  // without a change here. ReadPathIdentity is tested separately.
  return (effect.kind() >= app::kind_of<app::Effect::DiscoverRepository> &&
          effect.kind() <= app::kind_of<app::Effect::SavePreviewPreferences>) ||
         effect.is<app::Effect::ReadPathIdentity>();
}

// The quoted text that ends `rest`.
std::expected<std::string, std::string> final_text(std::string_view rest) {
  // Everything from the first quote on must parse as a single text: blanks after the closing quote
  // pass, anything else there is an error.
  const auto quote = rest.find('"');
  if (quote == std::string_view::npos) return std::unexpected("expected a quoted text");
  auto value = app::syntax::parse_line(rest.substr(quote));
  if (!value || value->kind != app::syntax::Value::Kind::Text) return std::unexpected("expected a quoted text");
  return value->text;
}

// What plain `!perform` runs in this process: the loads and the configuration effects.
bool performs(const app::Effect& effect) { return tasks::performs_load(effect) || tasks::performs_config(effect); }

// The result a load job sends when its service fails with `failure`.
std::optional<std::vector<app::Action>> failed_result(const app::Effect& effect, const git::LoadFailure& failure) {
  using A = app::Action;
  using E = app::Effect;
  // Each result below repeats the worktree and request id of its effect, and the context
  // generation where it is given one, with this failure in place of the loaded value.
  const auto failed = std::unexpected(failure);
  if (const auto* e = std::get_if<E::DiscoverRepository>(&effect.value)) {
    return std::vector<A>{{A::RepositoryLoaded{e->worktree, failed, e->request_id}}};
  }
  if (const auto* e = std::get_if<E::LoadHistoryPage>(&effect.value)) {
    return std::vector<A>{{A::HistoryPageLoaded{e->worktree, failed, e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<E::LoadCommitDetails>(&effect.value)) {
    return std::vector<A>{
        {A::CommitDetailsLoaded{e->worktree, e->commit, failed, e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<E::LoadCommitFiles>(&effect.value)) {
    return std::vector<A>{{A::CommitFilesLoaded{e->worktree, e->commit, failed, e->context_generation, e->request_id}}};
  }
  // This one effect is answered by two actions, one for each half of the refs, so both halves
  // receive the failure.
  if (const auto* e = std::get_if<E::LoadRefs>(&effect.value)) {
    return std::vector<A>{
        {A::RefsLoaded{app::RefsHalf::BranchesAndTags, failed, e->worktree, e->context_generation, e->request_id}},
        {A::RefsLoaded{app::RefsHalf::Stashes, failed, e->worktree, e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<E::LoadRemotes>(&effect.value)) {
    return std::vector<A>{{A::RemotesLoaded{e->worktree, failed, e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<E::ReadPathIdentity>(&effect.value)) {
    return std::vector<A>{{A::PathIdentityRead{e->worktree, failed, e->request_id}}};
  }
  return std::nullopt;
}

}  // namespace

// The numbers count within this one batch, including effects that are not queued. They can
// therefore differ from the `#N` that `!pending` prints and that `!perform` and `!answer` take.
std::vector<std::string> effect_lines(const app::Effects& effects) {
  if (effects.empty()) return {"(no effects)"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < effects.size(); ++i)
    out.push_back(fmt::format("#{} {}", i + 1, app::describe(effects[i])));
  return out;
}

ScriptRunner::ScriptRunner(app::App& app, theme::ColorDepth depth)
    : app_(app), user_path_(app.config.user_path), depth_(depth) {
  add_command("dump", [](app::App& a, std::span<const std::string> args) { return dump_lines(a, args); });
  add_command(
      "layout",
      [](app::App& a, std::span<const std::string> args) -> std::expected<std::vector<std::string>, std::string> {
        if (!args.empty()) return std::unexpected("!layout takes no arguments");
        return layout_lines(a);
      });
  add_command(
      "commands",
      [](app::App& a, std::span<const std::string> args) -> std::expected<std::vector<std::string>, std::string> {
        if (args.size() > 1) return std::unexpected("!commands takes at most one pane");
        std::optional<app::Pane> pane;
        if (!args.empty()) {
          pane = app::words::value_of<app::Pane>(app::words::kPane, args[0]);
          // The bound also refuses a word that names an enumerator at or past kPaneCount.
          if (!pane || static_cast<std::size_t>(*pane) >= app::kPaneCount) {
            return std::unexpected("expected a pane (changes, preview, history, context), found " + args[0]);
          }
        }
        return command_lines(a, pane);
      });
}

// Registering a name again replaces the earlier command. run_line matches perform, answer, sh and
// pending before it searches commands_, so a command added under one of those names is not
// reached.
void ScriptRunner::add_command(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

// Returns the lines to print, or an error. Blank lines and `#` comments succeed with nothing to
// print.
std::expected<std::vector<std::string>, std::string> ScriptRunner::run_line(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return std::vector<std::string>{};
  if (line.front() == '!') {
    const std::string_view body = line.substr(1);
    // Without a blank, find_first_of gives npos and the name is the whole body: `!pending` yields
    // "pending" and an empty rest.
    const std::string_view name = body.substr(0, body.find_first_of(" \t"));
    const std::string_view rest = body.substr(name.size());
    if (name == "perform") return perform(rest);
    // answer and sh get the raw rest because splitting it into words would lose the blanks inside
    // their quoted text.
    if (name == "answer") return answer_failed(rest);
    if (name == "sh") return shell(rest);
    if (name == "pending") {
      if (!trimmed(rest).empty()) return std::unexpected("!pending takes no arguments");
      std::vector<std::string> out;
      for (std::size_t i = 0; i < pending_.size(); ++i) {
        out.push_back(fmt::format("#{} {}", i + 1, app::describe(pending_[i])));
      }
      return out;
    }
    auto words = words_of(line.substr(1));
    if (words.empty()) return std::unexpected("expected a command name after !");
    const auto found = commands_.find(words.front());
    if (found == commands_.end()) return std::unexpected("unknown command !" + words.front());
    return found->second(app_, std::span<const std::string>(words).subspan(1));
  }
  auto action = app::parse_action(line, app_.stashes);
  if (!action) return std::unexpected(action.error());
  // Described before it is applied: the call below moves the action away and may change
  // app_.stashes, against which the line was parsed. "> " marks an action from the script, "< "
  // one that answers an effect.
  std::vector<std::string> out{"> " + app::describe(*action, app_.stashes)};
  return apply(app_.apply(std::move(*action)), std::move(out));
}

// Appends the effect lines to `out`, then queues the effects that start work. The lines must be
// made first, since the second loop moves effects into pending_.
std::vector<std::string> ScriptRunner::apply(app::Effects effects, std::vector<std::string> out) {
  for (auto& effect_line : effect_lines(effects)) out.push_back(std::move(effect_line));
  for (auto& effect : effects) {
    if (starts_work(effect)) pending_.push_back(std::move(effect));
  }
  return out;
}

// Applies a result as if its job had sent it. As in run_line, the description comes before the
// move.
std::vector<std::string> ScriptRunner::answer(app::Action action) {
  std::vector<std::string> out{"< " + app::describe(action, app_.stashes)};
  return apply(app_.apply(std::move(action)), std::move(out));
}

std::expected<std::vector<std::string>, std::string> ScriptRunner::perform(std::string_view rest) {
  // `!perform #N` performs that one pending load, configuration or diff preparation effect; plain
  // `!perform` every load and configuration effect, oldest first, until none is left (pending
  // diffs stay for `!answer #N diff` unless named).
  const auto words = words_of(rest);
  if (words.size() > 1) return std::unexpected("!perform takes at most one #N");
  std::optional<std::size_t> only;
  if (!words.empty()) {
    const std::string_view word = words[0];
    std::size_t number = 0;
    if (word.size() < 2 || word[0] != '#') return std::unexpected("expected #N after !perform");
    for (char c : word.substr(1)) {
      // Testing the number before each further digit keeps it from overflowing. With three effects
      // pending, `#9` passes the loop and is refused below, while `#99` stops here at the second
      // 9.
      if (c < '0' || c > '9' || number > pending_.size()) return std::unexpected("expected #N after !perform");
      number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    if (number == 0 || number > pending_.size()) return std::unexpected("no pending effect " + words[0]);
    // Configuration effects and loads pass through performs; a diff preparation is accepted here
    // only because it was named by number.
    if (!performs(pending_[number - 1]) && !std::holds_alternative<app::Effect::PrepareDiff>(pending_[number - 1].value)) {
      return std::unexpected("pending effect " + words[0] + " is not performed here");
    }
    only = number - 1;
  }
  return perform_pending(only, performs);
}

// Unlike plain `!perform`, this leaves configuration effects pending.
std::vector<std::string> ScriptRunner::perform_loads() { return perform_pending(std::nullopt, tasks::performs_load); }

// With `only`, performs the entry at that zero-based index, which the caller has checked, and
// returns. Otherwise it searches from the front again after every effect, because the answers may
// have queued more work, and ends when no entry satisfies `performed`.
std::vector<std::string> ScriptRunner::perform_pending(std::optional<std::size_t> only,
                                                       bool (*performed)(const app::Effect&)) {
  std::vector<std::string> out;
  const platform::CancelToken cancel;
  for (;;) {
    const auto next = only ? pending_.begin() + static_cast<std::ptrdiff_t>(*only)
                           : std::ranges::find_if(pending_, performed);
    if (next == pending_.end()) return out;
    // The effect is moved out and erased before any answer is applied: answer can append to
    // pending_, which would invalidate `next` and any reference into the vector.
    const app::Effect effect = std::move(*next);
    pending_.erase(next);
    std::vector<app::Action> results;
    if (const auto* prepare = std::get_if<app::Effect::PrepareDiff>(&effect.value)) {
      const tasks::DiffJobRequest request = tasks::diff_job_request(*prepare);
      results.push_back(app::Action{app::Action::DiffPrepared{prepare->worktree, tasks::prepare_diff(request, cancel, *diff_caches_),
                                                  request.context_generation, request.request_id}});
    } else if (tasks::performs_load(effect)) {
      // The dereference relies on perform_load giving a result for every effect that performs_load
      // accepts.
      results = std::move(*tasks::perform_load(effect, cancel));
    } else {
      // Reached only for configuration effects: both the check in perform and the `performs`
      // search admit nothing else that gets past the two branches above.
      results.push_back(std::move(*tasks::perform_config(effect, user_path_, depth_, writer_lock_)));
    }
    // Results are applied in order, and the effects of one are queued before the next is applied.
    for (auto& action : results) {
      for (auto& line : answer(std::move(action))) out.push_back(std::move(line));
    }
    if (only) return out;
  }
}

// Gives a pending effect a result without running it. A load takes a failure kind and text; a
// pending diff hands what follows `#N` to diff_answer. Every check comes before the erase, so a
// refused line leaves pending_ as it was.
std::expected<std::vector<std::string>, std::string> ScriptRunner::answer_failed(std::string_view rest) {
  const auto words = words_of(rest);
  const std::string usage = "expected #N failed KIND \"TEXT\"";
  if (words.size() < 2 || words[0].size() < 2 || words[0][0] != '#') return std::unexpected(usage);
  std::size_t number = 0;
  for (char c : std::string_view(words[0]).substr(1)) {
    if (c < '0' || c > '9' || number > pending_.size()) return std::unexpected(usage);
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  if (number == 0 || number > pending_.size()) return std::unexpected("no pending effect " + words[0]);
  if (const auto* prepare = std::get_if<app::Effect::PrepareDiff>(&pending_[number - 1].value)) {
    // For ` #2 diff` the argument is ` diff`. `prepare` points into pending_, so the entry may be
    // erased only after this call.
    auto action = diff_answer(*prepare, rest.substr(rest.find(words[0]) + words[0].size()));
    if (!action) return std::unexpected(action.error());
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(number - 1));
    return answer(std::move(*action));
  }
  // Four is the minimum because a text with blanks counts as several words: `#1 failed Io "not
  // found"` has five.
  if (words.size() < 4 || words[1] != "failed") return std::unexpected(usage);
  const auto kind = std::ranges::find(kFailureKinds, words[2]);
  if (kind == kFailureKinds.end()) return std::unexpected("unknown failure kind " + words[2]);
  auto text = final_text(rest);
  if (!text) return std::unexpected(usage);
  const git::LoadFailure failure{std::move(*text), std::nullopt,
                                 static_cast<git::LoadFailureKind>(kind - kFailureKinds.begin())};
  auto results = failed_result(pending_[number - 1], failure);
  if (!results) return std::unexpected("pending effect " + words[0] + " is not a load");
  // The results are already built from the entry, and it must go before answer appends to
  // pending_.
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(number - 1));
  std::vector<std::string> out;
  for (auto& action : *results) {
    for (auto& line : answer(std::move(action))) out.push_back(std::move(line));
  }
  return out;
}

// Runs the command with /bin/sh and waits for it to end. Its output is discarded, so success
// prints nothing.
std::expected<std::vector<std::string>, std::string> ScriptRunner::shell(std::string_view rest) {
  auto command = final_text(rest);
  if (!command) return std::unexpected("!sh takes one quoted command");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory changes in the child only; this process keeps its own.
  posix_spawn_file_actions_addchdir_np(&actions, app_.worktree_path.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"/bin/sh", "-c", command->c_str(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (spawned != 0) return std::unexpected("could not start /bin/sh");
  int status = 0;
  // A signal can interrupt the wait. Without the retry, `status` would still be 0, which reads as
  // a successful exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // A command ended by a signal has no exit status and is reported as -1.
    return std::unexpected(fmt::format("command failed with status {}", WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  }
  return std::vector<std::string>{};
}

// Stops at the first line that fails and returns 1; what earlier lines printed and changed stays.
// Blank and comment lines count towards the reported number.
int ScriptRunner::run(std::istream& in, std::ostream& out) {
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    auto printed = run_line(line);
    if (!printed) {
      // A reason may hold line breaks or control bytes, and escaping keeps the error on one line.
      out << "error: line " << number << ": " << escaped(printed.error()) << '\n';
      return 1;
    }
    for (const auto& l : *printed) out << l << '\n';
  }
  return 0;
}

}  // namespace ovix::app_script
