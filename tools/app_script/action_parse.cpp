/*
 * Turns one line of script text into an Action, or into a message saying what was wrong.
 * parse_action gets the line as a Value tree, finds the tag by name and refuses background results
 * other than PreviewPreferencesSaved. An action without payload comes straight from a table of
 * makers; the others go through build, which pulls typed arguments out of the Value with a Reader.
 * The Reader holds the first error while build runs on with default values, so parse_action must
 * check that error before it hands the Action out.
 */
#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <type_traits>
#include <utility>

#include "app_script/action_text.hpp"
#include "app_script/action_words.hpp"
#include "app_script/value_syntax.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

using syntax::Value;
using Stashes = std::span<const git::stash::StashEntry>;

// Reads the arguments of one call; the first problem is kept and later reads return defaults, so
// a builder reads straight through and the caller checks once.
class Reader {
 public:
  Reader(const Value& call, Stashes stashes) : call_(call), stashes_(stashes) {}

  const std::optional<std::string>& error() const { return error_; }

  // Both bounds are inclusive. A failure is stored as the error, which makes every later read
  // return a default, so most callers ignore the result. With bounds 3 and 3 and two arguments,
  // Wheel gives "Wheel takes 3 arguments, not 2".
  bool count(std::size_t least, std::size_t most) {
    const std::size_t n = call_.args.size();
    if (n >= least && n <= most) return true;
    if (least == most) {
      set(fmt::format("{} takes {} argument{}, not {}", call_.text, least, least == 1 ? "" : "s", n));
    } else {
      set(fmt::format("{} takes {} to {} arguments, not {}", call_.text, least, most, n));
    }
    return false;
  }
  std::size_t size() const { return call_.args.size(); }

  // Matches a bare word against the table, whose index is the enumeration value. value_of also
  // takes a plain number from 0 to 255, which need not lie inside the table; quoted text is
  // refused even when its letters match.
  template <typename E>
  E word(std::size_t i, std::span<const std::string_view> table, std::string_view what) {
    const Value* v = arg(i);
    if (!v) return E{};
    if (v->kind == Value::Kind::Word) {
      if (auto value = words::value_of<E>(table, v->text)) return *value;
    }
    bad(i, what);
    return E{};
  }

  // T sets the range: 300 read as std::uint8_t overflows and becomes the error instead of being
  // cut down. The whole word must be digits, so trailing characters fail too.
  template <typename T>
  T number(std::size_t i) {
    const Value* v = arg(i);
    if (!v) return T{};
    if (v->kind == Value::Kind::Word) {
      if (auto value = words::number<T>(v->text)) return *value;
    }
    bad(i, "a number in range");
    return T{};
  }

  std::string text(std::size_t i) {
    const Value* v = arg(i);
    if (!v) return {};
    if (v->kind == Value::Kind::Text) return v->text;
    bad(i, "a quoted text");
    return {};
  }

  // Only the bare word none means absent; the quoted text "none" is kept as a real string.
  std::optional<std::string> optional_text(std::size_t i) {
    const Value* v = arg(i);
    if (v && v->kind == Value::Kind::Word && v->text == "none") return std::nullopt;
    return text(i);
  }

  // A quoted character, a one-character text, or a code point 0xHEX.
  std::uint32_t character(std::size_t i) {
    const Value* v = arg(i);
    if (!v) return 0;
    if (v->kind == Value::Kind::Character) return v->code;
    if (v->kind == Value::Kind::Text) {
      std::size_t pos = 0;
      // decode_utf8 moves pos past one character, so pos reaching the end proves that the text
      // holds exactly one.
      const auto code = platform::decode_utf8(v->text, pos);
      if (code && pos == v->text.size()) return static_cast<std::uint32_t>(*code);
    }
    // from_chars does not accept the 0x prefix itself, so the digits start two characters in, and
    // the size test demands at least one of them. For 0x41 it reads 41 in base 16 and returns 65.
    if (v->kind == Value::Kind::Word && v->text.size() > 2 && v->text.starts_with("0x")) {
      std::uint32_t code = 0;
      const char* first = v->text.data() + 2;
      const char* last = v->text.data() + v->text.size();
      const auto [end, err] = std::from_chars(first, last, code, 16);
      if (err == std::errc() && end == last) return code;
    }
    bad(i, "a character ('c' or 0xHEX)");
    return 0;
  }

  // Takes two consecutive arguments, the kind and then the path, so the caller's next free index
  // is kind_index + 2.
  model::path_tree::TreeRow row(std::size_t kind_index) {
    model::path_tree::TreeRow row;
    row.kind = word<model::path_tree::RowKind>(kind_index, words::kRowKind, "folder or file");
    row.path = text(kind_index + 1);
    return row;
  }

  // Accepts either a selector, looked up in the given stash list, or a whole key(...) call, which
  // needs no list. A well-formed selector that is not in the list gets its own message, since the
  // notation itself was right.
  git::stash::StashKey stash(std::size_t i) {
    const Value* v = arg(i);
    if (!v) return {};
    if (v->kind == Value::Kind::Word && v->text.starts_with("stash@{")) {
      for (const auto& entry : stashes_) {
        if (entry.selector == v->text) return entry.key;
      }
      set(fmt::format("argument {} of {}: no stash {} in the stash list", i + 1, call_.text, v->text));
      return {};
    }
    if (v->kind == Value::Kind::Call && v->text == "key") {
      // The nested call has its own Reader, so its argument numbers and messages refer to key and
      // not to the outer action. Its error must be copied outward below, or the outer Reader would
      // accept a half-filled key.
      Reader inner(*v, stashes_);
      git::stash::StashKey key;
      if (inner.count(6, 6)) {
        key.revision = inner.text(0);
        key.id = inner.text(1);
        key.parents = inner.text(2);
        key.date = inner.text(3);
        key.subject = inner.text(4);
        key.ordinal = inner.number<std::size_t>(5);
      }
      if (inner.error()) set(*inner.error());
      return key;
    }
    bad(i, "a stash (stash@{N} or key(...))");
    return {};
  }

 private:
  // The single gate for reading arguments: null means an error is already held or has just been
  // set, so callers return a default without reporting again. The index is zero-based, while
  // messages count from one.
  const Value* arg(std::size_t i) {
    if (error_) return nullptr;
    if (i >= call_.args.size()) {
      set(fmt::format("{} is missing argument {}", call_.text, i + 1));
      return nullptr;
    }
    return &call_.args[i];
  }
  void bad(std::size_t i, std::string_view what) {
    set(fmt::format("argument {} of {}: expected {}", i + 1, call_.text, what));
  }
  // Later messages are dropped, because they could be mere consequences of the first problem.
  void set(std::string message) {
    if (!error_) error_ = std::move(message);
  }

  // Held by reference, so the Value must outlive the Reader.
  const Value& call_;
  Stashes stashes_;
  std::optional<std::string> error_;
};

// The counter is eight bits wide, so kCount must stay at or below 255 for the loop to end.
std::optional<std::uint8_t> tag_named(std::string_view name) {
  for (std::uint8_t tag = 0; tag < Action::kCount; ++tag) {
    if (action_name(tag) == name) return tag;
  }
  return std::nullopt;
}

template <std::size_t I>
Action make_plain() {
  using Payload = std::variant_alternative_t<I, ActionValue::Variant>;
  // The maker table instantiates this for each index, including payloads that need arguments, so
  // both branches have to compile.
  if constexpr (std::is_empty_v<Payload>) {
    return Action{Action::Value(std::in_place_index<I>)};
  } else {
    return Action{Action::Digit{}};  // never asked for: only payload-less tags are made here
  }
}

// Turns a run-time tag into a compile-time variant index through a table of function pointers, one
// per index. The tag is not range-checked here and must be below the length of the sequence.
template <std::size_t... I>
Action plain_action(std::uint8_t tag, std::index_sequence<I...>) {
  using Maker = Action (*)();
  static constexpr Maker kMakers[] = {&make_plain<I>...};
  return kMakers[tag]();
}

// Reads the arguments the tag calls for and returns an Action even after a failure; it is
// meaningful only if r holds no error afterwards. Braced initialisers evaluate left to right, so
// the leftmost bad argument is the one reported.
Action build(std::uint8_t tag, Reader& r, const Value& call) {
  using A = Action;
  auto dir = [&](std::size_t i) { return r.word<Direction>(i, words::kDirection, "a direction"); };
  auto step = [&](std::size_t i) { return r.word<Step>(i, words::kStep, "next or previous"); };
  auto pane = [&](std::size_t i) { return r.word<Pane>(i, words::kPane, "a pane"); };
  auto axis = [&](std::size_t i) { return r.word<ScrollAxis>(i, words::kScrollAxis, "horizontal or vertical"); };
  auto mode = [&](std::size_t i) { return r.word<SelectionMode>(i, words::kSelectionMode, "a selection mode"); };
  auto one = [&] { return r.count(1, 1); };
  switch (tag) {
    case tag_of<A::Digit>: one(); return {A::Digit{r.number<std::uint8_t>(0)}};
    case tag_of<A::Motion>: one(); return {A::Motion{r.word<MotionKind>(0, words::kMotion, "a motion")}};
    case tag_of<A::CycleRoute>: one(); return {A::CycleRoute{step(0)}};
    case tag_of<A::FocusPane>: one(); return {A::FocusPane{pane(0)}};
    case tag_of<A::NavigatePane>: one(); return {A::NavigatePane{dir(0)}};
    case tag_of<A::CollapseOrExpand>: one(); return {A::CollapseOrExpand{dir(0)}};
    case tag_of<A::ResizePane>: one(); return {A::ResizePane{dir(0)}};
    case tag_of<A::StepDivider>: one(); return {A::StepDivider{dir(0)}};
    case tag_of<A::DragDivider>: one(); return {A::DragDivider{r.number<std::uint16_t>(0)}};
    case tag_of<A::SelectChange>: r.count(3, 3); return {A::SelectChange{mode(0), r.row(1)}};
    case tag_of<A::SelectHunk>: r.count(2, 2); return {A::SelectHunk{mode(0), r.number<std::uint64_t>(1)}};
    case tag_of<A::SelectCommit>:
      r.count(2, 2);
      return {A::SelectCommit{r.word<bool>(0, words::kExtend, "single or extend"), r.text(1)}};
    case tag_of<A::SelectCommitFile>:
      r.count(4, 4);
      // The row uses arguments 0 and 1, which is why the number is at 2 and the text at 3.
      return {A::SelectCommitFile{r.row(0), r.number<std::uint8_t>(2), r.text(3)}};
    case tag_of<A::ToggleCommitFiles>: one(); return {A::ToggleCommitFiles{r.text(0)}};
    case tag_of<A::SelectBranch>: one(); return {A::SelectBranch{r.text(0)}};
    case tag_of<A::SelectTag>: one(); return {A::SelectTag{r.text(0)}};
    case tag_of<A::SelectStash>: one(); return {A::SelectStash{r.stash(0)}};
    case tag_of<A::SelectStashFile>:
      r.count(4, 4);
      return {A::SelectStashFile{r.row(0), r.number<std::uint8_t>(2), r.stash(3)}};
    case tag_of<A::ToggleStashFiles>: one(); return {A::ToggleStashFiles{r.stash(0)}};
    case tag_of<A::SelectRemote>: one(); return {A::SelectRemote{r.text(0)}};
    case tag_of<A::ChooseRemote>: one(); return {A::ChooseRemote{r.text(0)}};
    case tag_of<A::ChoosePushDestination>: r.count(2, 2); return {A::ChoosePushDestination{r.text(0), r.text(1)}};
    case tag_of<A::Operation>:
      one();
      return {A::Operation{
          r.word<git::repository::OperationAction>(0, words::kOperationAction, "continue, abort or skip")}};
    case tag_of<A::Context>:
      one();
      return {A::Context{r.word<ContextCommand>(0, words::kContextCommand, "a context command")}};
    case tag_of<A::TextInput>: {
      one();
      // The error test comes first because args[0] exists only when the count check has passed.
      if (!r.error() && call.args[0].kind == Value::Kind::Word) {
        for (std::size_t i = 0; i < words::kInputCode.size(); ++i) {
          if (call.args[0].text == words::kInputCode[i]) {
            // The words follow the order of the codes: enter is at index 1 and gives
            // kInputBackspace + 1. Any other word falls through to the character reader.
            return {A::TextInput{kInputBackspace + static_cast<std::uint32_t>(i)}};
          }
        }
      }
      return {A::TextInput{r.character(0)}};
    }
    case tag_of<A::Composer>: {
      composer::ComposerCommand command;
      if (!r.count(1, 3)) return {A::Composer{command}};
      command.operation = r.word<composer::ComposerOperation>(0, words::kComposerOperation, "a composer operation");
      if (r.size() > 1) {
        using composer::ComposerOperation;
        // The operation decides how the second argument is read: as an insert position, a motion
        // or a plain number. For move with down, the word is at index 1 of kComposerMotion, so
        // parameter becomes 1.
        if (command.operation == ComposerOperation::EnterInsert) {
          command.parameter = static_cast<std::uint8_t>(
              r.word<composer::ComposerInsertAt>(1, words::kComposerInsertAt, "an insert position"));
        } else if (command.operation == ComposerOperation::Move) {
          command.parameter =
              static_cast<std::uint8_t>(r.word<composer::ComposerMotion>(1, words::kComposerMotion, "a motion"));
        } else {
          command.parameter = r.number<std::uint8_t>(1);
        }
      }
      // Arguments go by position, so a character can be given only after a parameter.
      if (r.size() > 2) command.character = r.character(2);
      return {A::Composer{command}};
    }
    case tag_of<A::Hunk>: one(); return {A::Hunk{step(0)}};
    case tag_of<A::SearchChar>: one(); return {A::SearchChar{r.character(0)}};
    case tag_of<A::SearchStep>: one(); return {A::SearchStep{step(0)}};
    case tag_of<A::OpenPaneCommands>: {
      r.count(2, 2);
      // none is not in the tab table, so it is recognised before the table lookup, which would
      // report it as an error.
      const bool none = !r.error() && call.args[0].kind == Value::Kind::Word && call.args[0].text == "none";
      const std::uint8_t tab =
          none ? kNoContextTab : r.word<std::uint8_t>(0, words::kContextTab, "a context tab or none");
      return {A::OpenPaneCommands{tab, pane(1)}};
    }
    case tag_of<A::RunCommand>: one(); return {A::RunCommand{r.number<std::uint8_t>(0)}};
    case tag_of<A::Hover>: one(); return {A::Hover{r.optional_text(0)}};
    case tag_of<A::SetStatus>: one(); return {A::SetStatus{r.text(0)}};
    case tag_of<A::Resize>: r.count(2, 2); return {A::Resize{r.number<std::uint16_t>(0), r.number<std::uint16_t>(1)}};
    // The signed type lets the amount carry a minus sign; the unsigned one of ScrollTo refuses it.
    case tag_of<A::Wheel>: r.count(3, 3); return {A::Wheel{pane(0), axis(1), r.number<std::int16_t>(2)}};
    case tag_of<A::ScrollTo>: r.count(3, 3); return {A::ScrollTo{pane(0), axis(1), r.number<std::uint16_t>(2)}};
    case tag_of<A::PreviewPreferencesSaved>:
      // The bare name and the form with one text are both valid. Empty parentheses are not, as
      // they fail the count of one.
      if (!call.has_parentheses) return {A::PreviewPreferencesSaved{}};
      one();
      return {A::PreviewPreferencesSaved{r.text(0)}};
    default:
      break;
  }
  return plain_action(tag, std::make_index_sequence<Action::kCount>{});
}

// Compares the tag with each variant index in a fold and keeps the emptiness of the matching
// payload type; a tag that matches none yields false.
bool is_plain(std::uint8_t tag) {
  bool plain = false;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((tag == I ? (void)(plain = std::is_empty_v<std::variant_alternative_t<I, ActionValue::Variant>>) : (void)0), ...);
  }(std::make_index_sequence<Action::kCount>{});
  return plain;
}

}  // namespace

std::expected<Action, std::string> parse_action(std::string_view line, Stashes stashes) {
  auto parsed = syntax::parse_line(line);
  if (!parsed) return std::unexpected(parsed.error());
  const Value& call = *parsed;
  if (call.kind != Value::Kind::Word && call.kind != Value::Kind::Call) {
    return std::unexpected(std::string("expected an action name"));
  }
  const auto tag = tag_named(call.text);
  if (!tag) return std::unexpected(fmt::format("unknown action {}", call.text));
  // Tags up to kLastUserTag are user actions, so this comparison relies on the results being
  // numbered after them.
  if (*tag > Action::kLastUserTag && *tag != tag_of<Action::PreviewPreferencesSaved>) {
    return std::unexpected(fmt::format("{} is a background result and cannot be read", call.text));
  }
  if (is_plain(*tag)) {
    // Only the argument list is tested here, so this branch must come before the check that
    // demands parentheses.
    if (!call.args.empty()) return std::unexpected(fmt::format("{} takes no arguments", call.text));
    return plain_action(*tag, std::make_index_sequence<Action::kCount>{});
  }
  if (!call.has_parentheses && *tag != tag_of<Action::PreviewPreferencesSaved>) {
    return std::unexpected(fmt::format("{} needs its arguments in parentheses", call.text));
  }
  Reader reader(call, stashes);
  Action action = build(*tag, reader, call);
  // The action may hold default values in place of unreadable arguments, so it is dropped whenever
  // an error is held.
  if (reader.error()) return std::unexpected(*reader.error());
  return action;
}

}  // namespace ovix::app
