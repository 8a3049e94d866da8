// `diff-acquire ROOT [--cached | --commit REV | --range A B | --stash N] [--ws] [--summary] [--raw]
// [options] [-- PATH...]`: acquires the exact diff of the working tree (or of the index, a commit,
// a range, stash entry N of the list) with three lines of context, as the diff job does, and
// prints per file its diff-parse lines (only the file line with --summary) and
// "contents old=<S> new=<S>", then "notice <Kind> <value>" per notice, "patch_bytes=<n>" and
// "identity=yes|no"; or "error: <display text>". A value option takes the next argument whatever
// it looks like.
#include <fmt/format.h>

#include <cstdio>
#include <optional>

#include "diff_print.hpp"
#include "git/diff/acquire_exact_diff.hpp"
#include "git/load_failure.hpp"
#include "git/stash/stash_entry.hpp"
#include "git_options.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

using git::diff::ContentState;
using git::diff::DiffTarget;

constexpr const char* kUsage =
    "diff-acquire ROOT [--cached | --commit REV | --range A B | --stash N] [--ws] [--summary] [--raw] "
    "[--program P] [--timeout-ms N] [--cancel-after-ms N] [-- PATH...]";

// A Text side prints only its byte count, so 12 bytes give "text:12"; an error message stands
// between bars because it may hold spaces.
std::string content_text(const ContentState& state) {
  switch (state.kind()) {
    case ContentState::Kind::Text: {
      const auto& bytes = std::get<ContentState::Text>(state.value).bytes;
      // A null buffer counts as 0 bytes and so prints the same as an empty text.
      return fmt::format("text:{}", bytes ? bytes->size() : 0);
    }
    case ContentState::Kind::Missing: return "missing";
    case ContentState::Kind::Absent: return "absent";
    case ContentState::Kind::UnavailableForTarget: return "unavailable";
    case ContentState::Kind::TooLarge: return fmt::format("too-large:{}", std::get<ContentState::TooLarge>(state.value).limit);
    case ContentState::Kind::Error: return "error:|" + escape(std::get<ContentState::Error>(state.value).message) + "|";
  }
  return "?";
}

// The arguments are read completely before any Git work starts; a stash index is then turned into
// a concrete entry, and the diff is acquired last.
int run_diff_acquire(std::span<const std::string> args) {
  GitOptions options;
  options.settings = git::diff::diff_job_settings();
  std::optional<std::filesystem::path> root;
  git::diff::DiffRequest request{{}, {DiffTarget::Worktree{}}, 3, false};
  std::optional<std::uint64_t> stash_index;
  bool summary = false;
  bool raw = false;
  // Tells a chosen target from the Worktree default, so a second target option is refused even if
  // it repeats the first.
  bool target_set = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // This inner loop uses up the remaining arguments, so a path such as "--raw" after the
      // separator is not read as an option.
      for (++i; i < args.size(); ++i) request.paths.emplace_back(args[i]);
      break;
    }
    const OptionParse shared = parse_git_option(args, i, options);
    if (shared == OptionParse::Invalid) return usage(kUsage);
    // The parser has left i on the option's value, and the loop's own increment moves past it.
    if (shared == OptionParse::Taken) continue;
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    // Succeeds once. Callers test their values first, so a missing value stops the condition
    // before it is dereferenced or the target replaced.
    auto choose = [&](DiffTarget target) {
      if (target_set) return false;
      request.target = std::move(target);
      return target_set = true;
    };
    if (a == "--ws") {
      request.ignore_whitespace = true;
    } else if (a == "--summary") {
      summary = true;
    } else if (a == "--raw") {
      raw = true;
    } else if (a == "--cached") {
      if (!choose({DiffTarget::Index{}})) return usage(kUsage);
    } else if (a == "--commit") {
      auto revision = value();
      if (!revision || !choose({DiffTarget::Commit{*revision}})) return usage(kUsage);
    } else if (a == "--range") {
      auto from = value();
      auto to = value();
      if (!from || !to || !choose({DiffTarget::Range{*from, *to}})) return usage(kUsage);
    } else if (a == "--stash") {
      auto n = value();
      stash_index = n ? parse_count(*n) : std::nullopt;
      // The empty Stash only claims the target slot here; the entry's key and first parent are
      // filled in once the list has been read.
      if (!stash_index || !choose({DiffTarget::Stash{}})) return usage(kUsage);
    } else if (!root && !a.starts_with("--")) {
      root = a;
    } else {
      return usage(kUsage);
    }
  }
  if (!root) return usage(kUsage);

  platform::CancelToken cancel;
  // One timer and one token span both the stash listing and the diff, so the delay counts from
  // here and not per call.
  CancelTimer timer(options, cancel);
  if (stash_index) {
    auto stashes = git::stash::list_stashes(*root, options.settings, cancel);
    if (!stashes) return fail(git::stash_failure(stashes.error()).message);
    // Entries count from 0: with two stashes, 0 and 1 pass and 2 gives "no stash entry 2".
    if (*stash_index >= stashes->size()) return fail(fmt::format("no stash entry {}", *stash_index));
    const auto& entry = (*stashes)[*stash_index];
    request.target = {DiffTarget::Stash{entry.key, entry.first_parent}};
  }
  auto diff = git::diff::acquire_exact_diff(*root, request, options.settings, cancel);
  if (!diff) return fail(diff.error().display());
  for (std::size_t i = 0; i < diff->files.size(); ++i) {
    print_file(diff->files[i], summary, raw);
    // contents runs parallel to files, so the same index gives both sides of the file just
    // printed.
    std::printf("contents old=%s new=%s\n", content_text(diff->contents[i].old_side).c_str(),
                content_text(diff->contents[i].new_side).c_str());
  }
  for (const auto& notice : diff->notices) {
    // Any kind other than PatchTruncated prints as FileListTruncated, so a new kind needs its own
    // name here.
    const bool patch = notice.kind == git::diff::TruncationNotice::Kind::PatchTruncated;
    std::printf("notice %s %llu\n", patch ? "PatchTruncated" : "FileListTruncated",
                static_cast<unsigned long long>(notice.value));
  }
  std::printf("patch_bytes=%zu\n", diff->patch ? diff->patch->size() : 0);
  std::printf("identity=%s\n", diff->identity ? "yes" : "no");
  return 0;
}

const Registrar reg{"diff-acquire", kUsage, &run_diff_acquire};

}  // namespace
}  // namespace ovix::probe
