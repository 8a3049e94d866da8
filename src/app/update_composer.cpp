// The commit-message editor's commands: the App switches fields, cancels and checks a submit;
// every other command is an editing step of the composer itself.
#include <algorithm>
#include <string>

#include <unictype.h>

#include "app/app.hpp"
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
      // Turning the text into a commit request comes with the commit mutation; until then a valid
      // submit is declined and the editor stays open with its text.
      return {};
    }
    default:
      if (!editor.apply(command)) return {};
      editor.error.reset();
      return {{Effect::Redraw{}}};
  }
}

}  // namespace ovix::app
