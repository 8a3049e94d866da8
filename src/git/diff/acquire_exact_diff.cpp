#include "git/diff/acquire_exact_diff.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "git/command/runner.hpp"
#include "git/diff/held_back_filters.hpp"
#include "git/diff/partial_clone.hpp"
#include "git/diff/patch_parser.hpp"
#include "git/diff/whole_contents.hpp"
#include "git/identity/index_identity.hpp"
#include "git/identity/index_listing.hpp"
#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_read.hpp"
#include "git/stash/stash_entry.hpp"

namespace ovix::git::diff {

namespace {

// Whether a stash with exactly `target`'s key is listed. A list that Git printed but that does
// not parse counts as not listing it; a failed run is an error.
std::expected<bool, DiffError> verify_stash_target(const std::filesystem::path& root, const DiffTarget::Stash& target,
                                                   const GitSettings& settings, const platform::CancelToken& cancel);

constexpr std::uint64_t kPatchLimit = 4194304;

// User settings that would change what Git prints are overridden on the command line: a blank
// context line printed empty would end its hunk, a prefix other than a/ and b/ would change every
// path, a submodule log or diff would replace the gitlink hunk.
constexpr std::string_view kBlankContext = "diff.suppressBlankEmpty=false";

void add_output_options(std::vector<std::string>& args, const DiffRequest& request) {
  args.push_back("--unified=" + std::to_string(request.context_lines));
  args.emplace_back("--src-prefix=a/");
  args.emplace_back("--dst-prefix=b/");
}

std::vector<std::string> no_index_args(const DiffRequest& request, const std::filesystem::path& path) {
  std::vector<std::string> args{"-c", std::string(kBlankContext), "diff", "--no-index", "--patch", "--no-ext-diff",
                                "--no-textconv", "--no-color"};
  add_output_options(args, request);
  if (request.ignore_whitespace) args.emplace_back("--ignore-all-space");
  args.insert(args.end(), {"--", "/dev/null", path.native()});
  return args;
}

// Whether the untracked fallback may look at the single requested path: a path that is unsafe or
// lies behind a linked folder counts as one that cannot be examined.
bool fallback_candidate(const std::filesystem::path& root, const std::filesystem::path& path) {
  if (!identity::is_safe_relative_path(path.native()) || !identity::check_ancestors(root, path)) return false;
  struct stat info {};
  if (::lstat((root / path).c_str(), &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}

// A path Git takes byte for byte: Normal components joined by single separators.
bool is_plain_path(std::string_view path) {
  if (!identity::is_safe_relative_path(path) || path.back() == '/') return false;
  return identity::path_components(path).size() == static_cast<std::size_t>(std::ranges::count(path, '/')) + 1;
}

// The requested paths with an index entry at or below them, from `listing` (`ls-files --stage
// -z` of those paths). Git's diff of the working tree compares index entries only, so the other
// paths cannot add to it, yet each literal path costs Git a match against every index entry.
std::vector<std::filesystem::path> tracked_paths(std::string_view listing,
                                                 const std::vector<std::filesystem::path>& paths) {
  std::unordered_set<std::string_view> covered;  // every listed path and each folder above it
  while (!listing.empty()) {
    const std::size_t end = std::min(listing.find('\0'), listing.size());
    const std::string_view record = listing.substr(0, end);
    listing.remove_prefix(std::min(end + 1, listing.size()));
    const std::size_t tab = record.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view path = record.substr(tab + 1);
    covered.insert(path);
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
      covered.insert(path.substr(0, slash));
    }
  }
  std::vector<std::filesystem::path> tracked;
  for (const auto& path : paths) {
    // A path Git would rewrite first is kept: matching it here could miss what Git matches.
    if (!is_plain_path(path.native()) || covered.contains(path.native())) tracked.push_back(path);
  }
  return tracked;
}

struct PatchOutput {
  std::string bytes;
  bool cut = false;
};

// The request's options with `paths` in place of its own.
DiffRequest with_paths(const DiffRequest& request, std::vector<std::filesystem::path> paths) {
  return DiffRequest{std::move(paths), request.target, request.context_lines, request.ignore_whitespace};
}

// Git's patch for `request`, its output cut at the settings' limit.
std::expected<PatchOutput, DiffError> run_patch(const std::filesystem::path& root, const DiffRequest& request,
                                                const GitSettings& settings, const platform::CancelToken& cancel) {
  GitCommand command = GitCommand::make(root, patch_command_args(request));
  command.allow_stdout_truncation = true;
  auto output = run(settings, command, cancel);
  if (!output) {
    if (auto object = held_back_fetch(root, output.error())) {
      return std::unexpected(not_in_partial_clone(root, request, std::move(*object), settings, cancel));
    }
    return std::unexpected(DiffError{DiffError::Git{std::move(output.error())}});
  }
  return PatchOutput{std::move(output->stdout_bytes), output->stdout_truncated};
}

// `tracked`, when known, are the requested paths the working tree's diff can show anything for.
std::expected<PatchOutput, DiffError> run_patch_command(
    const std::filesystem::path& root, const DiffRequest& request,
    const std::optional<std::vector<std::filesystem::path>>& tracked, const GitSettings& settings,
    const platform::CancelToken& cancel) {
  PatchOutput patch;
  if (!tracked || !tracked->empty()) {
    auto output = tracked && tracked->size() < request.paths.size()
                      ? run_patch(root, with_paths(request, *tracked), settings, cancel)
                      : run_patch(root, request, settings, cancel);
    if (!output) return std::unexpected(std::move(output.error()));
    patch = std::move(*output);
  }

  // Git's diff of the working tree says nothing about a file it does not track.
  if (request.target.kind() != DiffTarget::Kind::Worktree || !patch.bytes.empty() || request.paths.size() != 1 ||
      !fallback_candidate(root, request.paths[0])) {
    return patch;
  }
  const std::filesystem::path& path = request.paths[0];
  const GitCommand listed_command =
      GitCommand::make(root, {"--literal-pathspecs", "ls-files", "--error-unmatch", "--", path.native()})
          .with_accepted_exit_codes({0, 1});
  auto listed = run(settings, listed_command, cancel);
  if (!listed) return std::unexpected(DiffError{DiffError::Git{std::move(listed.error())}});
  if (listed->exit_code == 0) return patch;
  GitCommand untracked = GitCommand::make(root, no_index_args(request, path)).with_accepted_exit_codes({0, 1});
  untracked.allow_stdout_truncation = true;
  auto diffed = run(settings, untracked, cancel);
  if (!diffed) return std::unexpected(DiffError{DiffError::Git{std::move(diffed.error())}});
  return PatchOutput{std::move(diffed->stdout_bytes), diffed->stdout_truncated};
}

// The notices of a patch: cut at the byte limit, then files dropped past the file limit.
std::vector<TruncationNotice> patch_notices(const PatchOutput& output, const ParsedPatch& parsed) {
  std::vector<TruncationNotice> notices;
  if (output.cut) notices.push_back({TruncationNotice::Kind::PatchTruncated, kPatchLimit});
  if (parsed.dropped) notices.push_back({TruncationNotice::Kind::FileListTruncated, kMaxPatchFiles});
  return notices;
}

bool names_requested_path(const DiffFile& file, const std::vector<std::filesystem::path>& paths) {
  auto same = [](const std::optional<std::filesystem::path>& side, const std::filesystem::path& path) {
    return side && identity::compare_paths(*side, path) == std::strong_ordering::equal;
  };
  return std::ranges::any_of(paths, [&](const auto& path) { return same(file.old_path, path) || same(file.new_path, path); });
}

// The first of `paths` whose working-tree file is larger than `limit`. A path the walk cannot size
// is left to the reads that follow, which say why.
std::optional<DiffError::TooLarge> oversized_worktree_file(const std::filesystem::path& root,
                                                           const std::vector<std::filesystem::path>& paths,
                                                           std::uint64_t limit) {
  for (const auto& path : paths) {
    const auto size = identity::worktree_file_size(root, path);
    if (size && *size && **size > limit) return DiffError::TooLarge{path, **size};
  }
  return std::nullopt;
}

std::expected<void, DiffError> check_stash(const std::filesystem::path& root, const DiffTarget::Stash& target,
                                           const GitSettings& settings, const platform::CancelToken& cancel) {
  auto listed = verify_stash_target(root, target, settings, cancel);
  if (!listed) return std::unexpected(std::move(listed.error()));
  if (!*listed) return std::unexpected(DiffError{DiffError::RepositoryChanged{}});
  return {};
}

}  // namespace

GitSettings diff_job_settings() { return GitSettings{"git", std::chrono::seconds(30), kPatchLimit, 65536}; }

std::vector<std::string> comparison_args(const DiffRequest& request, std::span<const std::string> output) {
  std::vector<std::string> args{"-c", std::string(kBlankContext), "--literal-pathspecs"};
  const DiffTarget& target = request.target;
  switch (target.kind()) {
    case DiffTarget::Kind::Worktree:
    case DiffTarget::Kind::Range:
      args.emplace_back("diff");
      break;
    case DiffTarget::Kind::Index:
      args.insert(args.end(), {"diff", "--cached"});
      break;
    case DiffTarget::Kind::Commit:
      args.insert(args.end(),
                  {"show", "--format=", "--no-show-signature", "--first-parent", "--diff-merges=first-parent"});
      break;
    case DiffTarget::Kind::Stash:
      args.insert(args.end(), {"stash", "show", "--include-untracked"});
      break;
  }
  args.insert(args.end(), output.begin(), output.end());
  switch (target.kind()) {
    case DiffTarget::Kind::Commit:
      args.insert(args.end(), {"--end-of-options", std::get<DiffTarget::Commit>(target.value).revision});
      break;
    case DiffTarget::Kind::Range: {
      const auto& range = std::get<DiffTarget::Range>(target.value);
      args.insert(args.end(), {"--end-of-options", range.from, range.to});
      break;
    }
    case DiffTarget::Kind::Stash:
      // The stash's object id, which a push on top does not move; taken whole, filtered later.
      args.push_back(std::get<DiffTarget::Stash>(target.value).key.revision);
      return args;
    case DiffTarget::Kind::Worktree:
    case DiffTarget::Kind::Index:
      break;
  }
  args.emplace_back("--");
  for (const auto& path : request.paths) args.push_back(path.native());
  return args;
}

std::vector<std::string> patch_command_args(const DiffRequest& request) {
  std::vector<std::string> output{"--patch",      "--no-ext-diff",  "--no-textconv", "--no-color",
                                  "--full-index", "--find-renames", "--find-copies"};
  add_output_options(output, request);
  output.emplace_back("--submodule=short");
  if (request.ignore_whitespace) output.emplace_back("--ignore-all-space");
  return comparison_args(request, output);
}

namespace {

std::expected<bool, DiffError> verify_stash_target(const std::filesystem::path& root, const DiffTarget::Stash& target,
                                                   const GitSettings& settings, const platform::CancelToken& cancel) {
  auto stashes = stash::list_stashes(root, settings, cancel);
  if (!stashes) {
    if (auto* failed = std::get_if<GitProcessError>(&stashes.error().value)) {
      return std::unexpected(DiffError{DiffError::Git{std::move(*failed)}});
    }
    return false;
  }
  return std::ranges::any_of(*stashes, [&](const stash::StashEntry& entry) { return entry.key == target.key; });
}

}  // namespace

std::expected<ExactDiff, DiffError> acquire_exact_diff(const std::filesystem::path& root, const DiffRequest& request,
                                                       const GitSettings& settings, const platform::CancelToken& cancel,
                                                       const repository::HeldBack& held_back, std::uint64_t file_limit) {
  const DiffTarget::Kind kind = request.target.kind();
  const auto* stash = std::get_if<DiffTarget::Stash>(&request.target.value);
  const bool reads_identity =
      (kind == DiffTarget::Kind::Worktree || kind == DiffTarget::Kind::Index) && !request.ignore_whitespace;
  if (kind == DiffTarget::Kind::Worktree || reads_identity) {
    if (auto large = oversized_worktree_file(root, request.paths, file_limit)) {
      return std::unexpected(DiffError{std::move(*large)});
    }
  }

  std::optional<identity::IndexIdentity> before;
  if (reads_identity) {
    auto read = identity::read_index_identity(root, request.paths, settings, cancel);
    if (!read) return std::unexpected(DiffError{DiffError::Worktree{std::move(read.error())}});
    before = std::move(*read);
  }
  if (stash) {
    if (auto listed = check_stash(root, *stash, settings, cancel); !listed) return std::unexpected(listed.error());
  }

  // For the working tree, the paths without an index entry are left out of Git's diff, and when
  // none has one no diff runs; the identity read after the patch still covers every path.
  std::optional<std::vector<std::filesystem::path>> tracked;
  if (kind == DiffTarget::Kind::Worktree && !request.paths.empty()) {
    if (before) {
      tracked = tracked_paths(before->index, request.paths);
    } else if (request.paths.size() > 1) {
      auto normalized = identity::normalize_paths(request.paths);
      if (normalized) {
        auto listed = identity::read_index_listing(root, *normalized, identity::index_listing_for(normalized->size()),
                                                   settings, cancel);
        if (!listed) return std::unexpected(DiffError{DiffError::Git{std::move(listed.error())}});
        tracked = tracked_paths(*listed, request.paths);
      }
    }
  }
  auto output = run_patch_command(root, request, tracked, settings, cancel);
  if (!output) return std::unexpected(std::move(output.error()));
  auto parsed = parse_patch(output->bytes, output->cut, request);
  if (!parsed) return std::unexpected(DiffError{DiffError::Patch{parsed.error()}});

  ExactDiff diff;
  diff.request = request;
  diff.notices = patch_notices(*output, *parsed);
  diff.files = std::move(parsed->files);
  output->bytes.shrink_to_fit();  // kept in the caches: no room for more
  diff.patch = std::make_shared<const std::string>(std::move(output->bytes));
  if (stash && !request.paths.empty()) {
    std::erase_if(diff.files, [&](const DiffFile& file) { return !names_requested_path(file, request.paths); });
  }
  if (kind == DiffTarget::Kind::Worktree) {
    std::vector<std::filesystem::path> worktree_sides;
    for (const DiffFile& file : diff.files) {
      if (file.new_path) worktree_sides.push_back(*file.new_path);
    }
    auto held = check_held_back_filters(root, worktree_sides, held_back, settings, cancel);
    if (!held) return std::unexpected(std::move(held.error()));
    if (*held) return std::unexpected(DiffError{std::move(**held)});
  }

  const ContentResults blobs = fetch_blobs(root, blob_list(request, diff.files), settings, cancel);
  diff.contents = file_contents(root, request, diff.files, blobs, settings, cancel);

  if (reads_identity) {
    auto after = identity::read_index_identity(root, request.paths, settings, cancel);
    if (!after) return std::unexpected(DiffError{DiffError::Worktree{std::move(after.error())}});
    if (*after != *before) return std::unexpected(DiffError{DiffError::RepositoryChanged{}});
    diff.identity = std::move(*after);
  }
  if (stash) {
    if (auto listed = check_stash(root, *stash, settings, cancel); !listed) return std::unexpected(listed.error());
  }
  return diff;
}

std::expected<ExactDiff, DiffError> acquire_folder_diff(const std::filesystem::path& root, const DiffRequest& request,
                                                        const FolderScope& scope, const GitSettings& settings,
                                                        const platform::CancelToken& cancel,
                                                        const repository::HeldBack& held_back) {
  // This patch is never shown: it only names the files the folder's diff has. A file is kept by
  // the sides that are paths of the folder row; a rename from or to another path then shows as
  // the diff of the row's paths alone gives it.
  auto output = run_patch(root, with_paths(request, {scope.folder}), settings, cancel);
  if (!output) return std::unexpected(std::move(output.error()));
  auto parsed = parse_patch(output->bytes, output->cut, request);
  if (!parsed) return std::unexpected(DiffError{DiffError::Patch{parsed.error()}});
  std::vector<std::filesystem::path> shown;
  std::unordered_set<std::string_view> seen;
  for (const DiffFile& file : parsed->files) {
    for (const auto* side : {&file.old_path, &file.new_path}) {
      if (*side && scope.covers((*side)->native()) && seen.insert((*side)->native()).second) shown.push_back(**side);
    }
  }
  const std::vector<TruncationNotice> notices = patch_notices(*output, *parsed);

  ExactDiff diff;
  if (shown.empty()) {
    diff.request = request;
    diff.patch = std::make_shared<const std::string>();
  } else {
    auto acquired = acquire_exact_diff(root, with_paths(request, std::move(shown)), settings, cancel, held_back);
    if (!acquired) return std::unexpected(std::move(acquired.error()));
    diff = std::move(*acquired);
  }
  // What the folder's patch could not hold is missing from the paths' diff too.
  for (const TruncationNotice& notice : notices) {
    if (std::ranges::find(diff.notices, notice.kind, &TruncationNotice::kind) == diff.notices.end()) {
      diff.notices.push_back(notice);
    }
  }
  std::ranges::stable_sort(diff.notices, {}, [](const TruncationNotice& notice) { return static_cast<int>(notice.kind); });
  return diff;
}

}  // namespace ovix::git::diff
