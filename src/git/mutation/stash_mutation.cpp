/*
 * Turns a stash payload into Git's arguments and runs them as one command with change access. The
 * type held in the payload's variant picks the arguments, and the result is boiled down to an
 * optional: empty when the run gave no error, otherwise an outcome built from that error.
 */
#include "git/mutation/stash_mutation.hpp"

#include <variant>

#include "git/command/runner.hpp"
#include "git/utf8_text.hpp"

namespace ovix::git::mutation {

std::vector<std::string> stash_arguments(const StashPayload& payload) {
  struct Visit {
    std::vector<std::string> operator()(const StashPayload::Create& create) const {
      // Trimming only decides whether there is a message: "  fix " is passed on with its spaces,
      // while "   " leaves out --message, so Git words the entry itself.
      if (trim_unicode_whitespace(create.message).empty()) return {"stash", "push", "--include-untracked"};
      return {"stash", "push", "--include-untracked", "--message", create.message};
    }
    // Both kinds of apply keep the stash; only the application's wording differs.
    std::vector<std::string> operator()(const StashPayload::Apply& apply) const {
      return {"stash", "apply", "--index", apply.stash.key.id};
    }
    std::vector<std::string> operator()(const StashPayload::ApplyRetained& apply) const {
      return {"stash", "apply", "--index", apply.stash.key.id};
    }
  };
  // An alternative added to the variant without an overload in Visit fails to compile here.
  return std::visit(Visit{}, payload.value);
}

std::optional<MutationOutcome> run_stash_mutation(const MutationRequest& request, const StashPayload& payload,
                                                  const GitSettings& settings, const platform::CancelToken& cancel,
                                                  const MutationProgress& progress) {
  progress.report(MutationStage::ApplyingMutation);
  auto ran =
      run(settings, GitCommand::make(request.repository_path, stash_arguments(payload)).as(GitAccess::Change), cancel);
  if (!ran) return MutationOutcome::from_git_error(request, ran.error(), true, false);
  return std::nullopt;
}

}  // namespace ovix::git::mutation
