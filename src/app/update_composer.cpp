// The commit-message editor's commands: the App switches fields, cancels and turns a submit into a
// commit or amend request; every other command is an editing step of the composer itself.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <unictype.h>

#include "app/app.hpp"
#include "app/request_checks.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

// Blank by Unicode's white space, not only ASCII blanks.
bool is_blank(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = platform::decode_utf8(text, pos);
    if (!c || !uc_is_property_white_space(static_cast<ucs4_t>(*c))) return false;
  }
  return true;
}

std::string join(const std::vector<std::string>& lines, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += separator;
    joined += lines[i];
  }
  return joined;
}

// The title lines joined with one space, then a blank line and the body lines when the body holds
// anything but white space. Nothing is trimmed: Git's cleanup is the executor's.
std::string commit_message(const composer::Composer& editor) {
  std::string message = join(editor.title.lines, " ");
  const std::string body = join(editor.body.lines, "\n");
  if (!is_blank(body)) message += "\n\n" + body;
  return message;
}

}  // namespace

Effects App::submit_commit_composer(const composer::ComposerCommand& command) {
  using composer::ComposerField;
  using composer::ComposerOperation;
  if (!view.composer) return {};
  auto& editor = *view.composer;
  switch (command.operation) {
    case ComposerOperation::SwitchField:
      editor.pending_d = false;
      editor.pending_g = false;
      editor.active = editor.active == ComposerField::Title ? ComposerField::Body : ComposerField::Title;
      return {{Effect::Redraw{}}};
    case ComposerOperation::Cancel: {
      view.composer.reset();
      Effects effects{{Effect::CancelDiff{}}, {Effect::Redraw{}}};
      request_preview(effects);
      return effects;
    }
    case ComposerOperation::Submit: {
      if (mutation.is_busy() || sync.is_busy()) return {};
      if (std::all_of(editor.title.lines.begin(), editor.title.lines.end(), is_blank)) {
        editor.error = "Commit title cannot be empty.";
        editor.active = ComposerField::Title;
        return {{Effect::Redraw{}}};
      }
      std::string message = commit_message(editor);
      const auto* context = repository.ready();
      if (context == nullptr) return {};
      // The staged changes as the editor captured them; HEAD as it is now.
      git::mutation::CommitDraft draft{context->repository_path,
                                       mutation_repository_path(*context),
                                       context->git_dir(),
                                       editor.staged.changes,
                                       editor.staged.conflicted,
                                       std::move(message),
                                       context->head(),
                                       take_request_id(),
                                       editor.amend};
      auto built = git::mutation::MutationRequest::commit(std::move(draft));
      if (!built) {
        editor.error = mutation_error_text(built.error());
        editor.active = ComposerField::Title;
        return {{Effect::Redraw{}}};
      }
      submitted_messages.of(editor.amend) = composer::SubmittedMessage{editor.title, editor.body};
      view.composer.reset();
      Effects effects{{Effect::CancelDiff{}}};
      for (auto& effect : queue_mutation(std::move(*built))) effects.push_back(std::move(effect));
      return effects;
    }
    default:
      if (!editor.apply(command)) return {};
      editor.error.reset();
      return {{Effect::Redraw{}}};
  }
}

}  // namespace ovix::app
