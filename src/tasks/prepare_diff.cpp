/*
 * Turns a diff request into display rows in three stages: the diff, its syntax with intra-line
 * ranges, and the rows. Each stage looks in its own cache, computes and stores on a miss, and its
 * key is built on the key of the stage before. The cache lock is taken afresh for each lookup and
 * each insert, so Git, syntax work and row building run without it. Cancellation is checked
 * between stages, and failures leave as text with a kind. The public entry first decides how
 * covered entries reach Git: as listed paths or as one folder with a filter.
 */
#include "tasks/prepare_diff.hpp"

#include <chrono>
#include <memory>
#include <utility>

#include "diff/intraline/compute_intraline.hpp"
#include "diff/render/build_rows.hpp"
#include "diff/syntax/prepare_diff_syntax.hpp"
#include "git/diff/acquire_exact_diff.hpp"
#include "git/diff/patch_parse_error.hpp"
#include "git/path_order.hpp"
#include "platform/log.hpp"
#include "tasks/diff_cache_bytes.hpp"

namespace ovix::tasks {
namespace {

using Clock = std::chrono::steady_clock;
using git::GitFailureKind;

constexpr std::string_view kTarget = "ovix::tasks";

// The steady clock never goes backwards, so the difference is not negative and the cast to
// unsigned keeps its value.
std::uint64_t micros_since(Clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

app::DiffFailure failure(std::string message, GitFailureKind::Value kind) {
  return app::DiffFailure{std::move(message), GitFailureKind{std::move(kind)}};
}

// Shared by both checks between stages, so a cancel noticed right after acquisition carries this
// text too.
app::DiffFailure cancelled() { return failure("syntax preparation was cancelled", GitFailureKind::Cancelled{}); }

app::DiffFailure lock_failure(const std::string& refusal) {
  return failure(std::string(kDiffCacheUnavailablePrefix) + refusal, GitFailureKind::StaleRequest{});
}

// Only the three kinds a caller can tell apart keep their own value; every other process error
// becomes Command.
GitFailureKind::Value process_kind(const git::GitProcessError& error) {
  switch (error.kind()) {
    case git::GitProcessError::Kind::OutputLimit: return GitFailureKind::OutputLimit{};
    case git::GitProcessError::Kind::Cancelled: return GitFailureKind::Cancelled{};
    case git::GitProcessError::Kind::TimedOut: return GitFailureKind::TimedOut{};
    default: return GitFailureKind::Command{};
  }
}

// Runs `body` on the caches under the lock; the refusal of a broken lock as the job's failure.
template <class Body>
auto with_caches(platform::BreakableLock<DiffCaches>& caches, Body&& body)
    -> std::expected<decltype(body(std::declval<DiffCaches&>())), app::DiffFailure> {
  // The guard lives until the return, so the body's result is built while the lock is held.
  // Lookups hand out shared pointers, which keep an entry usable after the lock is released.
  auto guard = caches.lock();
  if (!guard) return std::unexpected(lock_failure(guard.error()));
  return body(**guard);
}

// A copy of the cached diff for the syntax stage: everything but the whole contents, the patch
// bytes shared.
git::diff::ExactDiff copy_without_contents(const git::diff::ExactDiff& diff) {
  // The contents are handed to the syntax stage beside this copy, so whole files are not
  // duplicated. A field added to ExactDiff has to be added here as well, or the prepared diff will
  // lack it.
  git::diff::ExactDiff copy;
  copy.request = diff.request;
  copy.files = diff.files;
  copy.notices = diff.notices;
  copy.identity = diff.identity;
  copy.patch = diff.patch;
  return copy;
}

// A syntax error's text: "syntax preparation was cancelled" or the error's own display text.
std::string syntax_error_text(const diff::syntax::SyntaxError& error) { return error.display(); }

// An acquisition error as the job's failure: its display text, with the kind of its Git run
// (output limit, cancelled, timed out, any other: Command), InvalidData for a patch that did not
// parse, Command for worktree path errors and a repository that changed.
app::DiffFailure acquisition_failure(const git::diff::DiffError& error) {
  using git::diff::DiffError;
  switch (error.kind()) {
    case DiffError::Kind::Git:
      return failure(error.display(), process_kind(std::get<DiffError::Git>(error.value).error));
    case DiffError::Kind::Patch: return failure(error.display(), GitFailureKind::InvalidData{});
    case DiffError::Kind::Worktree:
    case DiffError::Kind::RepositoryChanged:
    case DiffError::Kind::FiltersHeldBack:
    case DiffError::Kind::NotInPartialClone: return failure(error.display(), GitFailureKind::Command{});
    case DiffError::Kind::TooLarge: return failure(error.display(), GitFailureKind::OutputLimit{});
  }
  // Reached only by a value outside the listed kinds, since the switch has no default.
  return failure(error.display(), GitFailureKind::Command{});
}

}  // namespace

DiffJobOutcome prepare_diff(const DiffJobRequest& request, const platform::CancelToken& cancel,
                            platform::BreakableLock<DiffCaches>& caches) {
  return prepare_diff(request, cancel, caches, git::diff::diff_job_settings());
}

namespace {

// A folder row's request in the cache's keys: the folder with a separator after it, a path no
// file row has (requests compare their paths byte for byte), in place of the row's paths. The key
// is of the row's context generation, so it stands for the same paths whenever it matches.
git::diff::DiffRequest folder_key(const git::diff::DiffRequest& request, const git::diff::FolderScope& scope) {
  // For the folder `src` the key's only path is `src/`, while a file row named `src` has the path
  // `src`, so the two never share an entry. Only the key is changed; acquisition still gets the
  // original request.
  git::diff::DiffRequest key = request;
  key.paths = {scope.folder.native() + '/'};
  return key;
}

// The job on a request with its paths listed, or on a folder row's `scope` when given.
DiffJobOutcome prepare_listed(const DiffJobRequest& request, const git::diff::FolderScope* scope,
                              const platform::CancelToken& cancel, platform::BreakableLock<DiffCaches>& caches,
                              const git::GitSettings& settings, DiffJobReport* report,
                              const std::function<void()>& inside_first_lock) {
  // Filled in locally and copied to the caller's report at the end, so a failed job leaves that
  // report untouched.
  DiffJobReport done;
  const Clock::time_point job_start = Clock::now();

  // Acquisition.
  const diff::DiffCacheKey diff_key{request.repository, scope != nullptr ? folder_key(request.request, *scope)
                                                                         : request.request,
                                    request.context_generation.value()};
  const Clock::time_point acquisition_start = Clock::now();
  auto cached_diff = with_caches(caches, [&](DiffCaches& held) {
    // Runs before the lookup and under the same lock, so what it does to the lock shows in the
    // accesses that follow.
    if (inside_first_lock) inside_first_lock();
    return held.diffs.get(diff_key);
  });
  if (!cached_diff) return std::unexpected(std::move(cached_diff.error()));
  std::shared_ptr<const git::diff::ExactDiff> exact;
  if (*cached_diff) {
    exact = std::move(**cached_diff);
    done.diff_cache_hit = true;
  } else {
    auto acquired = scope != nullptr ? git::diff::acquire_folder_diff(request.repository, request.request, *scope,
                                                                      settings, cancel, request.held_back)
                                     : git::diff::acquire_exact_diff(request.repository, request.request, settings,
                                                                     cancel, request.held_back, kDiffCacheBudget);
    if (!acquired) return std::unexpected(acquisition_failure(acquired.error()));
    exact = std::make_shared<const git::diff::ExactDiff>(std::move(*acquired));
    // Sizes are worked out before the lock is taken again, which keeps the locked part down to the
    // insert. The key's bytes are counted with the value's.
    const std::size_t bytes = cached_bytes(*exact) + key_bytes(diff_key);
    auto stored = with_caches(caches, [&](DiffCaches& held) {
      held.diffs.insert(diff_key, exact, bytes);
      // The value means nothing: `with_caches` returns what the body gives, and a body without a
      // result would not fit its expected type.
      return true;
    });
    if (!stored) return std::unexpected(std::move(stored.error()));
  }
  done.acquisition_us = micros_since(acquisition_start);
  // Checked after the insert, so the acquired diff is already stored and a repeat of the same
  // request can start from it.
  if (cancel.is_cancelled()) return std::unexpected(cancelled());

  // Syntax and intra-line ranges.
  const diff::SyntaxCacheKey syntax_key = diff::syntax::syntax_cache_key(diff_key, *exact, exact->contents);
  const Clock::time_point syntax_start = Clock::now();
  auto cached_syntax = with_caches(caches, [&](DiffCaches& held) { return held.syntax.get(syntax_key); });
  if (!cached_syntax) return std::unexpected(std::move(cached_syntax.error()));
  std::shared_ptr<const diff::PreparedDiff> prepared;
  if (*cached_syntax) {
    prepared = std::move(**cached_syntax);
    done.syntax_cache_hit = true;
  } else {
    // The contents are passed from `exact`, which stays alive and unchanged because the cache may
    // share it with other jobs.
    auto syntax = diff::syntax::prepare_diff_syntax(copy_without_contents(*exact), exact->contents, diff_key, cancel);
    if (!syntax) {
      // A cancel keeps its own kind, so it can be told from a real syntax error, which is reported
      // as StaleRequest.
      const bool was_cancelled = syntax.error().kind() == diff::syntax::SyntaxError::Kind::Cancelled;
      return std::unexpected(failure(syntax_error_text(syntax.error()),
                                     was_cancelled ? GitFailureKind::Value(GitFailureKind::Cancelled{})
                                                   : GitFailureKind::Value(GitFailureKind::StaleRequest{})));
    }
    // Has to run before the result is moved into a shared pointer to const, after which nobody may
    // change it. A syntax cache hit therefore already holds these ranges and skips both steps.
    diff::intraline::compute_intraline(syntax->diff);
    prepared = std::make_shared<const diff::PreparedDiff>(std::move(*syntax));
    const std::size_t bytes = cached_bytes(*prepared) + key_bytes(syntax_key);
    auto stored = with_caches(caches, [&](DiffCaches& held) {
      held.syntax.insert(syntax_key, prepared, bytes);
      return true;
    });
    if (!stored) return std::unexpected(std::move(stored.error()));
  }
  done.syntax_us = micros_since(syntax_start);
  // The last cancel check: row building takes no token, so a cancel raised from here on still ends
  // in a success.
  if (cancel.is_cancelled()) return std::unexpected(cancelled());

  // Rows.
  const diff::PresentationOptions options{syntax_key, request.layout == config::PreviewLayout::Intraline,
                                          request.scope == config::PreviewScope::WholeFile};
  const Clock::time_point presentation_start = Clock::now();
  // Layout and scope enter only this key. Switching from unified to intra-line with all else
  // equal, and the entries still held, hits the first two caches and builds only the rows.
  auto cached_rows = with_caches(caches, [&](DiffCaches& held) { return held.presentations.get(options); });
  if (!cached_rows) return std::unexpected(std::move(cached_rows.error()));
  std::shared_ptr<const diff::DiffPresentation> presentation;
  if (*cached_rows) {
    presentation = std::move(**cached_rows);
    done.presentation_cache_hit = true;
  } else {
    presentation =
        std::make_shared<const diff::DiffPresentation>(diff::render::build_diff_rows(prepared->diff, options));
    const std::size_t bytes = cached_bytes(*presentation) + key_bytes(options);
    auto stored = with_caches(caches, [&](DiffCaches& held) {
      held.presentations.insert(options, presentation, bytes);
      return true;
    });
    if (!stored) return std::unexpected(std::move(stored.error()));
  }
  // Each stage's time covers its lookup, its work and its insert, so a hit shows as a short time
  // rather than zero.
  done.presentation_us = micros_since(presentation_start);
  done.total_us = micros_since(job_start);

  namespace log = platform::log;
  // Asked first so that the field list is not built when debug logging is off.
  if (log::enabled(log::Level::Debug, kTarget)) {
    // The row list may be null, which is logged as 0 rows.
    const std::size_t rows = presentation->rows ? presentation->rows->size() : 0;
    log::write(log::Level::Debug, kTarget, "diff prepared",
               {{"repository", request.repository},
                {"generation", request.request_id},
                {"files", prepared->diff.files.size()},
                {"rows", rows},
                {"diff_cache_hit", done.diff_cache_hit},
                {"syntax_cache_hit", done.syntax_cache_hit},
                {"presentation_cache_hit", done.presentation_cache_hit},
                {"acquisition_us", done.acquisition_us},
                {"syntax_us", done.syntax_us},
                {"presentation_us", done.presentation_us},
                {"total_us", done.total_us}});
  }
  if (report != nullptr) *report = done;
  return app::PreviewPresentation{std::move(prepared), std::move(presentation)};
}

}  // namespace

DiffJobOutcome prepare_diff(const DiffJobRequest& request, const platform::CancelToken& cancel,
                            platform::BreakableLock<DiffCaches>& caches, const git::GitSettings& settings,
                            DiffJobReport* report, const std::function<void()>& inside_first_lock) {
  // Without covered entries the request already names its paths, so it goes on unchanged and with
  // no folder scope.
  if (!request.covered) return prepare_listed(request, nullptr, cancel, caches, settings, report, inside_first_lock);
  DiffJobRequest listed = request;  // no paths yet: a cheap copy
  listed.covered.reset();
  // Refers to the caller's request, because the copy's entries were just dropped. That request
  // outlives the call, so the filter below may hold this reference.
  const app::PreviewPlan::Covered& covered = *request.covered;
  // No folder means the entries have to be spelled out as paths, which then also form the cache
  // key.
  if (covered.folder.empty()) {
    app::list_covered_paths(covered, listed.request.paths);
    return prepare_listed(listed, nullptr, cancel, caches, settings, report, inside_first_lock);
  }
  // The folder's paths are looked up in the status map they were planned on, never listed.
  const git::diff::FolderScope scope{covered.folder, [&covered](std::string_view path) {
                                       // Both tests must pass: a path below the folder but absent
                                       // from the status map is left out, and so is a path in the
                                       // map that lies elsewhere.
                                       return git::is_below(covered.folder.native(), path) &&
                                              covered.context->status_map.contains(path);
                                     }};
  return prepare_listed(listed, &scope, cancel, caches, settings, report, inside_first_lock);
}

}  // namespace ovix::tasks
