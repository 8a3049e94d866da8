#pragma once

// The commit-message editor: a one-line title and a multi-line body, edited in vi-like NORMAL and
// INSERT modes, with the staged changes captured when it opened. A plain value inside the
// application, present while the editor is open.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "git/status/staged_change.hpp"

namespace ovix::app::composer {

// Lines with a cursor. The list is never empty; the column counts characters, not bytes, and
// never passes the line's end.
struct TextField {
  std::vector<std::string> lines{std::string()};
  std::size_t row = 0;
  std::size_t column = 0;

  friend bool operator==(const TextField&, const TextField&) = default;
};

enum class ComposerField : std::uint8_t { Title = 0, Body = 1 };

struct ComposerCommand;

struct Composer {
  TextField title;  // always exactly one line
  TextField body;
  git::status::StagedChanges staged;  // as captured when the editor opened
  std::optional<std::string> error;
  bool amend = false;
  bool insert = true;  // INSERT mode; NORMAL when false
  ComposerField active = ComposerField::Title;
  bool pending_d = false;  // a first `d` was typed in NORMAL mode
  bool pending_g = false;  // a first `g` was typed in NORMAL mode

  // Applies an editing command (operations 0 to 11) to the active field; whether it was handled.
  // An unhandled command changes nothing but the pending d/g flags. SwitchField, Submit and
  // Cancel belong to the application and are never handled here.
  bool apply(const ComposerCommand& command);

  TextField& active_field() { return active == ComposerField::Title ? title : body; }

  friend bool operator==(const Composer&, const Composer&) = default;
};

// The title and body of a commit or amend that was submitted but has not succeeded yet: a hook
// that refuses, a moved HEAD or a full disk must not cost the user what they typed.
struct SubmittedMessage {
  TextField title;
  TextField body;

  friend bool operator==(const SubmittedMessage&, const SubmittedMessage&) = default;
};

// One kept message for each kind: a refused amend must not cost the commit's draft, nor a
// refused commit the amend's. Each is dropped only when its own kind succeeds.
struct SubmittedMessages {
  std::optional<SubmittedMessage> commit;
  std::optional<SubmittedMessage> amend;

  std::optional<SubmittedMessage>& of(bool amend_kind) { return amend_kind ? amend : commit; }
  const std::optional<SubmittedMessage>& of(bool amend_kind) const { return amend_kind ? amend : commit; }

  friend bool operator==(const SubmittedMessages&, const SubmittedMessages&) = default;
};

// The operation byte of a composer command. 12 to 14 are applied by the application, not the
// editor.
enum class ComposerOperation : std::uint8_t {
  EnterInsert = 0,
  LeaveInsert = 1,
  Move = 2,
  FirstLinePrefix = 3,
  InsertChar = 4,
  SplitLine = 5,
  DeleteBackward = 6,
  DeleteForward = 7,
  DeleteToLineEnd = 8,
  DeleteLinePrefix = 9,
  OpenLineBelow = 10,
  OpenLineAbove = 11,
  SwitchField = 12,
  Submit = 13,
  Cancel = 14,
};

// The parameter of EnterInsert: where the cursor goes.
enum class ComposerInsertAt : std::uint8_t { Cursor = 0, AfterCursor = 1, LineStart = 2, LineEnd = 3 };

// The parameter of Move.
enum class ComposerMotion : std::uint8_t {
  Left = 0,
  Down = 1,
  Up = 2,
  Right = 3,
  LineStart = 4,
  LineEnd = 5,
  FirstLineStart = 6,
  LastLineEnd = 7,
  NextWord = 8,
  PreviousWord = 9,
  TenLinesUp = 10,
  TenLinesDown = 11,
};

struct ComposerCommand {
  ComposerOperation operation = ComposerOperation::EnterInsert;
  std::uint8_t parameter = 0;    // a ComposerInsertAt or ComposerMotion value, by operation
  std::uint32_t character = 0;   // InsertChar only

  friend bool operator==(const ComposerCommand&, const ComposerCommand&) = default;
};

}  // namespace ovix::app::composer
