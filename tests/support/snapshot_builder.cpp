/*
 * Builds an `app::App` in a chosen state by feeding it made-up repository data in place of real
 * Git results. The free functions make status entries, commits and stashes with fixed values, and
 * the builder's setters store them. `app` starts the application, applies a refresh and passes
 * each resulting effect to `answer`, whose actions may cause more effects, until none are left.
 * Only then are the scripted `then` actions applied. Data that was not set falls back to values
 * derived from the head, so a default builder already gives a consistent repository.
 */
#include "support/snapshot_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "app_script/action_text.hpp"
#include "app_script/app_script.hpp"
#include "config/writer_lock.hpp"
#include "model/repository_load.hpp"
#include "tasks/perform_config.hpp"

namespace ovix::test {

namespace {

using git::status::ChangeCode;

// Fixed, so that the built state does not vary with the user or the day.
constexpr const char* kAuthor = "Ovix Test";
constexpr const char* kEmail = "test@example.invalid";
constexpr const char* kDate = "2023-11-14T22:13:20+00:00";

}  // namespace

// Gives a 40-character id whose first seven digits are the low 28 bits of `n`: 1 becomes "0000001"
// and 0xfff0 becomes "000fff0", each followed by 33 times "e". Values that differ only above bit
// 27 give the same id.
std::string object_id(std::uint32_t n) {
  // Seven distinct leading digits, then filler: short ids stay distinct and readable.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int shift = 24; shift >= 0; shift -= 4) id += kHex[(n >> shift) & 0xf];
  id += std::string(33, 'e');
  return id;
}

// An empty code leaves that side without a change. Both modes are a regular, non-executable file,
// and the index id is the same for every entry made here; callers that need another overwrite it,
// as `both_modified` does.
git::status::StatusEntry tracked(std::optional<ChangeCode> index, std::optional<ChangeCode> worktree) {
  git::status::StatusEntry e;
  e.index_code = index;
  e.worktree_code = worktree;
  e.index_mode = 0100644;
  e.worktree_mode = 0100644;
  e.index_id = object_id(0xfff0);
  return e;
}

git::status::StatusEntry untracked() {
  git::status::StatusEntry e;
  e.worktree_code = ChangeCode::Added;
  return e;
}

git::status::StatusEntry renamed_from(const git::RepoPath& original) {
  auto e = tracked(ChangeCode::Renamed, std::nullopt);
  e.original_path = original;
  return e;
}

git::status::StatusEntry missing() {
  auto e = tracked(std::nullopt, ChangeCode::Deleted);
  e.presence = git::status::WorktreePresence::Missing;
  return e;
}

// Each of the three ids becomes a stage with a regular file's mode, and the second one also serves
// as the entry's index id.
git::status::StatusEntry both_modified(const std::array<std::string, 3>& stages) {
  auto e = tracked(ChangeCode::Unmerged, ChangeCode::Unmerged);
  e.conflict = git::status::ConflictKind::BothModified;
  e.index_id = stages[1];
  git::status::UnmergedStages all;
  for (std::size_t i = 0; i < 3; ++i) all[i] = git::status::UnmergedStage{stages[i], 0100644};
  e.stages = std::move(all);
  return e;
}

git::history::Commit commit(std::string id, std::vector<std::string> parents, std::string subject,
                            std::vector<std::string> refs) {
  return {std::move(id), std::move(parents), std::move(refs), kAuthor, kDate, std::move(subject)};
}

// The subject has the form Git gives a stash saved with a message, "On main: text". The key gets
// two parents, `base` and a fixed second id, since a stash commit also has its index commit as
// parent. `id` goes into the key only.
git::stash::StashEntry stash(std::size_t index, std::string id, const std::string& base, const std::string& branch,
                             const std::string& message, std::vector<std::filesystem::path> paths) {
  const std::string selector = "stash@{" + std::to_string(index) + "}";
  const std::string subject = "On " + branch + ": " + message;
  git::stash::StashEntry e;
  e.key = git::stash::StashKey::make(selector, id, base + " " + object_id(0xfff1), kDate, subject, 0);
  e.selector = selector;
  e.date = kDate;
  e.subject = subject;
  e.paths = std::move(paths);
  e.first_parent = base;
  return e;
}

// The same id is the tip of the default branch and, through `history`, the only default commit, so
// head, branch list and log agree.
SnapshotBuilder::SnapshotBuilder() : head_{git::repository::HeadState::Branch{"main", object_id(1)}} {}

SnapshotBuilder& SnapshotBuilder::size(std::uint16_t width, std::uint16_t height) {
  width_ = width;
  height_ = height;
  return *this;
}

SnapshotBuilder& SnapshotBuilder::head(git::repository::HeadState head) {
  head_ = std::move(head);
  return *this;
}

SnapshotBuilder& SnapshotBuilder::operation(git::repository::OperationKind kind,
                                            git::repository::OperationActions actions) {
  operation_ = git::repository::OperationState{kind, actions};
  return *this;
}

// A second entry for the same path replaces the first.
SnapshotBuilder& SnapshotBuilder::path(const git::RepoPath& path, git::status::StatusEntry entry) {
  status_.insert_or_assign(path, std::move(entry));
  return *this;
}

SnapshotBuilder& SnapshotBuilder::commits(std::vector<git::history::Commit> commits) {
  commits_ = std::move(commits);
  return *this;
}

SnapshotBuilder& SnapshotBuilder::branches(std::vector<git::BranchRef> branches) {
  branches_ = std::move(branches);
  return *this;
}

SnapshotBuilder& SnapshotBuilder::tags(std::vector<git::TagRef> tags) {
  tags_ = std::move(tags);
  return *this;
}

SnapshotBuilder& SnapshotBuilder::stashes(std::vector<git::stash::StashEntry> stashes) {
  stashes_ = std::move(stashes);
  return *this;
}

SnapshotBuilder& SnapshotBuilder::files(git::history::ChangedPaths files) {
  // Copied out first because `files` is moved in the same call that needs the key.
  std::string commit = files.commit;
  files_.insert_or_assign(std::move(commit), std::move(files));
  return *this;
}

SnapshotBuilder& SnapshotBuilder::then(std::string action) {
  then_.push_back(std::move(action));
  return *this;
}

// Symbolic links are resolved, so this can differ from the folder path that `app` starts with.
std::filesystem::path SnapshotBuilder::root() const { return std::filesystem::canonical(folder_.path()); }

// A list that was set wins, even an empty one. Otherwise a head without a commit gives no history,
// and one with a commit gives a single parentless commit, decorated "HEAD -> refs/heads/main" on
// the default branch or plain "HEAD" without a branch name.
std::vector<git::history::Commit> SnapshotBuilder::history() const {
  if (commits_) return *commits_;
  const auto id = head_.commit_id();
  if (!id) return {};
  std::vector<std::string> refs{"HEAD"};
  if (const auto name = head_.branch_name()) refs[0] = "HEAD -> refs/heads/" + std::string(*name);
  return {commit(std::string(*id), {}, "first", std::move(refs))};
}

// Without a set list, only a head on a branch yields an entry, named and placed like that head;
// other head states give none.
std::vector<git::BranchRef> SnapshotBuilder::branch_list() const {
  if (branches_) return *branches_;
  const auto* branch = std::get_if<git::repository::HeadState::Branch>(&head_.value);
  if (branch == nullptr) return {};
  return {{"refs/heads/" + branch->name, branch->name, branch->id, std::nullopt, 0, 0, true}};
}

// Translates one effect into the actions that real work would have reported. Each result made here
// carries back the worktree, request id and, where the effect has one, context generation of its
// request. nullopt means no answer: `app` drops the effect and that data stays unloaded.
std::optional<std::vector<app::Action>> SnapshotBuilder::answer(const app::App& app, const app::Effect& effect) const {
  using app::Action;
  using app::Effect;
  if (const auto* e = std::get_if<Effect::DiscoverRepository>(&effect.value)) {
    git::repository::RepositoryDiscovery discovery{root(), root() / ".git", head_, std::nullopt, operation_};
    const model::DiscoveryGeneration generation{e->request_id};
    model::RepositoryLoad load{
        model::RepositoryLoad::Ready{model::build_context(e->worktree, std::move(discovery), generation, status_)}};
    return std::vector<Action>{{Action::RepositoryLoaded{e->worktree, std::move(load), e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadHistoryPage>(&effect.value)) {
    const auto all = history();
    git::history::HistoryPage page;
    page.offset = e->offset;
    // Both ends are clamped to the list: with 3 commits, offset 2 and page size 10 give one
    // commit, and offset 5 gives an empty page. `has_more` is false in both cases.
    const std::size_t begin = std::min<std::size_t>(e->offset, all.size());
    const std::size_t end = std::min<std::size_t>(begin + e->page_size, all.size());
    page.commits.assign(all.begin() + static_cast<std::ptrdiff_t>(begin),
                        all.begin() + static_cast<std::ptrdiff_t>(end));
    page.has_more = end < all.size();
    return std::vector<Action>{
        {Action::HistoryPageLoaded{e->worktree, std::move(page), e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadCommitDetails>(&effect.value)) {
    const auto all = history();
    const auto found = std::ranges::find(all, e->commit, &git::history::Commit::id);
    // A commit outside the history gets no answer rather than an error.
    if (found == all.end()) return std::nullopt;
    git::history::CommitDetails details{found->id, found->parents, kAuthor, kEmail,         kDate,
                                        kAuthor,   kEmail,         kDate,   found->subject, ""};
    return std::vector<Action>{{Action::CommitDetailsLoaded{e->worktree, e->commit, std::move(details),
                                                            e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadCommitFiles>(&effect.value)) {
    const auto found = files_.find(e->commit);
    // Changed paths are never invented: without a `files` call for this commit, the request stays
    // open.
    if (found == files_.end()) return std::nullopt;
    return std::vector<Action>{
        {Action::CommitFilesLoaded{e->worktree, e->commit, found->second, e->context_generation, e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadRefs>(&effect.value)) {
    using Lists = Action::RefsLoaded::Lists;
    // One request gets two actions with the same request id, one for each half of the refs.
    return std::vector<Action>{
        {Action::RefsLoaded{app::RefsHalf::BranchesAndTags, Lists{git::RefLists{branch_list(), tags_}}, e->worktree,
                            e->context_generation, e->request_id}},
        {Action::RefsLoaded{app::RefsHalf::Stashes, Lists{stashes_}, e->worktree, e->context_generation,
                            e->request_id}}};
  }
  if (const auto* e = std::get_if<Effect::LoadRemotes>(&effect.value)) {
    // The list holds no remotes; only the current branch is filled in, from the head that the
    // effect carries.
    git::remote::RemoteList remotes;
    if (const auto name = e->head.branch_name()) remotes.current_branch = std::string(*name);
    return std::vector<Action>{
        {Action::RemotesLoaded{e->worktree, std::move(remotes), e->context_generation, e->request_id}}};
  }
  // Configuration effects are really performed, on the application's own user path, instead of
  // being made up.
  if (tasks::performs_config(effect)) {
    config::ConfigWriterLock lock;
    auto result = tasks::perform_config(effect, app.config.user_path, theme::ColorDepth::TrueColor, lock);
    if (!result) return std::nullopt;
    return std::vector<Action>{std::move(*result)};
  }
  return std::nullopt;
}

app::App SnapshotBuilder::app() const {
  auto app =
      app_script::start_app(folder_.path(), app_script::startup_config(theme::ColorDepth::TrueColor), width_, height_);
  // Oldest first, as the preload performs them; results' effects queue behind.
  std::deque<app::Effect> pending;
  const auto queue = [&](app::Effects effects) {
    for (auto& effect : effects) pending.push_back(std::move(effect));
  };
  queue(app.apply(app::Action{app::Action::Refresh{}}));
  // Runs until no effect is left, since applying a result can queue further loads.
  while (!pending.empty()) {
    // Moved out before the pop, which destroys the front element.
    const app::Effect effect = std::move(pending.front());
    pending.pop_front();
    auto results = answer(app, effect);
    if (!results) continue;
    for (auto& action : *results) queue(app.apply(std::move(action)));
  }
  // Runs after loading has settled, because parsing a line takes the loaded stashes. A line that
  // does not parse fails the test, and the remaining ones still run.
  for (const auto& line : then_) {
    auto action = app::parse_action(line, app.stashes);
    if (!action) {
      ADD_FAILURE() << line << ": " << action.error();
      continue;
    }
    // The returned effects are not queued, so the snapshot shows the state right after the action,
    // before anything it requests is loaded.
    app.apply(std::move(*action));
  }
  return app;
}

}  // namespace ovix::test
