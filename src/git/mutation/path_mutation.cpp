/*
 * Applies a stage, unstage, discard or delete to a list of paths. run_path_mutation normalises the
 * paths, checks their ancestors, confirms the identity for the destructive kinds, and only then
 * cuts the list into batches and runs one Git command for each. The caller supplies the command
 * builder, obtained from path_command_builder, so the run itself does not depend on which Git
 * subcommand is used. The batches are views into the normalised list, which must live until the
 * last command has run.
 */
#include "git/mutation/path_mutation.hpp"

#include <limits>
#include <string>
#include <string_view>

#include "git/command/runner.hpp"
#include "git/identity/index_identity.hpp"
#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_read.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::mutation {

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

// Compares against the room left instead of adding first, since an unsigned sum would wrap to a
// small number and make a huge batch look light.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }

// An ill-formed sequence decodes to one U+FFFD, one code unit.
std::uint64_t utf16_units(std::string_view bytes) {
  std::uint64_t units = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // decode_utf8 moves pos forward itself, which is what ends this loop.
    const auto code_point = platform::decode_utf8(bytes, pos);
    // Code points from U+10000 up take a surrogate pair: U+1F600 counts 2 and U+00E9 counts 1. A
    // failed decode counts 1.
    units += code_point && *code_point >= 0x10000 ? 2 : 1;
  }
  return units;
}

// --literal-pathspecs is an option of git itself and must stand before the subcommand; it makes a
// file named *.txt match only itself. The -- keeps a path that starts with a dash from being read
// as an option.
std::vector<std::string> path_arguments(std::initializer_list<std::string_view> fixed,
                                        std::span<const std::filesystem::path> batch) {
  std::vector<std::string> args;
  args.reserve(fixed.size() + 2 + batch.size());
  args.emplace_back("--literal-pathspecs");
  for (auto arg : fixed) args.emplace_back(arg);
  args.emplace_back("--");
  // The native bytes go to Git unchanged; the lossy decoding serves only the weight.
  for (const auto& path : batch) args.push_back(path.native());
  return args;
}

// A path command: the change the user asked for, run as configured.
GitCommand change(const MutationRequest& request, std::vector<std::string> args) {
  return GitCommand::make(request.repository_path, std::move(args)).as(GitAccess::Change);
}

}  // namespace

std::uint64_t path_weight(const std::filesystem::path& path) {
  const std::uint64_t units = utf16_units(path.native());
  // Clamped before doubling so the product cannot wrap. The plain ASCII path src/a.cpp has 9 units
  // and weighs 19.
  return saturating_add(units > kSaturated / 2 ? kSaturated : units * 2, 1);
}

// Greedy and in one pass: a batch is closed when the next path would break a limit. 300 short
// paths give batches of 128, 128 and 44.
std::vector<std::span<const std::filesystem::path>> path_batches(std::span<const std::filesystem::path> paths) {
  std::vector<std::span<const std::filesystem::path>> batches;
  std::size_t start = 0;
  std::uint64_t weight = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::uint64_t next = path_weight(paths[i]);
    const std::size_t held = i - start;
    // held > 0 keeps an overweight first path from pushing an empty batch. Two paths of 5000 units
    // weigh 10001 each; together they exceed 16384, so the second opens a new batch.
    if (held > 0 && (held >= kMaxBatchPaths || saturating_add(weight, next) > kMaxBatchWeight)) {
      batches.push_back(paths.subspan(start, held));
      start = i;
      weight = 0;
    }
    weight = saturating_add(weight, next);
  }
  // The loop closes a batch only when another path follows, so the last one is added here. An
  // empty input gives no batch at all.
  if (start < paths.size()) batches.push_back(paths.subspan(start));
  return batches;
}

// The lambdas capture nothing and read what they need from the request at each call, so one
// builder serves all batches.
std::optional<PathCommandBuilder> path_command_builder(MutationKind kind) {
  using Batch = std::span<const std::filesystem::path>;
  switch (kind) {
    case MutationKind::StagePaths:
      return
          [](const MutationRequest& request, Batch batch) { return change(request, path_arguments({"add"}, batch)); };
    case MutationKind::UnstagePaths:
      return [](const MutationRequest& request, Batch batch) {
        // Without a commit there is nothing to restore from. The planned HEAD decides, not a
        // fresh read, so the command is the one the request was planned for.
        if (request.expected_head.is_unborn()) {
          // --cached leaves the worktree file in place, and --ignore-unmatch keeps a path that is
          // not in the index from failing the whole batch.
          return change(request, path_arguments({"rm", "--cached", "--force", "--ignore-unmatch", "--quiet"}, batch));
        }
        return change(request, path_arguments({"restore", "--staged"}, batch));
      };
    case MutationKind::DiscardTrackedChanges:
      return [](const MutationRequest& request, Batch batch) {
        // Without --source Git restores from the index, so changes already staged survive the
        // discard.
        return change(request, path_arguments({"restore", "--worktree"}, batch));
      };
    case MutationKind::DeleteUntrackedPaths:
      return [](const MutationRequest& request, Batch batch) {
        // -f meets Git's default demand for force; without -x, ignored files are left alone.
        return change(request, path_arguments({"clean", "-f", "-q"}, batch));
      };
    default: return std::nullopt;
  }
}

std::optional<MutationOutcome> run_path_mutation(const MutationRequest& request, const GitSettings& settings,
                                                 const platform::CancelToken& cancel, const MutationProgress& progress,
                                                 const PathCommandBuilder& build_command) {
  auto paths = identity::normalize_paths(request.paths);
  if (!paths) return MutationOutcome::from_path_error(request, paths.error());
  // All paths are checked before the first command, so one refused path cannot leave the others
  // half applied.
  for (const auto& path : *paths) {
    auto checked = identity::check_ancestors(request.repository_path, path);
    if (!checked) return MutationOutcome::from_path_error(request, checked.error());
  }
  // With no path there is nothing to destroy and nothing to confirm.
  if (confirms_path_identity(request.kind) && !paths->empty()) {
    // Edits saved by another program while the confirmation was open are not the user's to lose.
    if (!request.path_identity) return MutationOutcome::invalid_scope(request, kMissingPathIdentity);
    // Read over the normalised paths, the same list the commands will receive.
    auto current = identity::read_path_identity(request.repository_path, *paths, settings, cancel);
    if (!current) return MutationOutcome::from_path_error(request, current.error());
    // Any difference refuses the whole request, not just the path that changed.
    if (!(*current == *request.path_identity)) return MutationOutcome::stale(request, kPathIdentityChanged);
  }
  const auto batches = path_batches(*paths);
  progress.report(MutationStage::ApplyingMutation);
  for (const auto batch : batches) {
    // Built per batch and run in order. With no batches the loop is skipped and the request
    // succeeds without a command.
    auto ran = run(settings, build_command(request, batch), cancel);
    // Earlier batches stay applied and this one may be partly applied.
    if (!ran) return MutationOutcome::from_git_error(request, ran.error(), true, false);
  }
  return std::nullopt;
}

}  // namespace ovix::git::mutation
