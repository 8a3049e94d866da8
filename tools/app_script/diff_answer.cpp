// Answers to a pending diff preparation made by hand: a small prepared diff laid out as the patch
// view lays it out, or a failure of a given class. The probe checks every Preview rule with these
// before (and besides) the real preparation.
#include <fmt/format.h>

#include <array>
#include <memory>
#include <utility>

#include "app_script/app_script.hpp"
#include "app_script/value_syntax.hpp"
#include "diff/render/build_rows.hpp"

namespace ovix::app_script {

namespace {

// The quoted flag keeps a text apart from a keyword with the same letters: in diff_of the bare
// word file opens a file, while "file" in quotes is one line of a hunk.
struct Token {
  std::string text;
  bool quoted = false;
};

// Words and quoted texts (escaped as the action notation escapes them), split at blanks.
std::expected<std::vector<Token>, std::string> tokens_of(std::string_view spec) {
  // An empty or blank spec gives an empty list and no error, so each caller decides whether that
  // is acceptable.
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < spec.size()) {
    if (spec[i] == ' ' || spec[i] == '\t') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    if (spec[i] == '"') {
      for (++i; i < spec.size() && spec[i] != '"'; ++i) {
        // The character after a backslash is stepped over, so an escaped quote does not end the
        // text. A backslash at the very end moves i past the size, which is why the check below
        // uses >= and reports an unterminated text.
        if (spec[i] == '\\') ++i;
      }
      if (i >= spec.size()) return std::unexpected("unterminated text in the diff");
      ++i;
      // The slice keeps both quotes, because parse_line has to recognise a quoted text and undo
      // its escapes. No blank is needed after the closing quote, so "a""b" gives two tokens.
      auto value = app::syntax::parse_line(spec.substr(start, i - start));
      if (!value || value->kind != app::syntax::Value::Kind::Text) return std::unexpected("expected a quoted text");
      out.push_back({std::move(value->text), true});
      continue;
    }
    while (i < spec.size() && spec[i] != ' ' && spec[i] != '\t') ++i;
    // A bare word runs to the next blank, so a quote in its middle belongs to it: a"b is one
    // unquoted token.
    out.push_back({std::string(spec.substr(start, i - start)), false});
  }
  return out;
}

std::optional<git::diff::FileStatus> status_named(std::string_view word) {
  // The walk needs the status values to run without gaps from 0 to Submodule. A status declared
  // after Submodule would not be found until this bound is moved.
  for (std::uint8_t s = 0; s <= static_cast<std::uint8_t>(git::diff::FileStatus::Submodule); ++s) {
    const auto status = static_cast<git::diff::FileStatus>(s);
    std::string name(git::diff::status_word(status));
    // A blank would split the word into two tokens, so a status word with blanks is written in the
    // spec with hyphens.
    std::ranges::replace(name, ' ', '-');
    if (name == word) return status;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> number_of(std::string_view word) {
  // Nineteen digits at most, so the sum below cannot overflow: 9999999999999999999 still fits in
  // 64 bits, while some numbers of twenty digits do not. Leading zeros are accepted, so 007 gives
  // 7.
  if (word.empty() || word.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// `file "PATH" STATUS (hunk ID "TEXT"...)...`, `no-identity`, `truncated`, in any order.
std::expected<git::diff::ExactDiff, std::string> diff_of(const git::diff::DiffRequest& request, std::string_view spec) {
  auto tokens = tokens_of(spec);
  if (!tokens) return std::unexpected(tokens.error());
  git::diff::ExactDiff exact;
  exact.request = request;
  // An identity is present unless the spec says no-identity, which resets it wherever the word
  // stands.
  exact.identity = git::identity::IndexIdentity{};
  for (std::size_t i = 0; i < tokens->size();) {
    const Token& t = (*tokens)[i];
    if (t.quoted) {
      // A text goes to the last hunk of the last file. A new file starts without hunks, so a text
      // straight after its status is refused even when an earlier file has some.
      if (exact.files.empty() || exact.files.back().hunks.empty()) return std::unexpected("a text outside a hunk");
      auto& hunk = exact.files.back().hunks.back();
      const auto number = static_cast<std::uint32_t>(hunk.lines.size() + 1);
      git::diff::DiffLine& line = hunk.lines.emplace_back();
      line.text = t.text;
      line.old_number = number;
      line.new_number = number;
      ++i;
    } else if (t.text == "no-identity") {
      exact.identity.reset();
      ++i;
    } else if (t.text == "truncated") {
      exact.notices.push_back({git::diff::TruncationNotice::Kind::PatchTruncated, 0});
      ++i;
    } else if (t.text == "file") {
      // Two more tokens must follow the keyword. With three tokens and i at 0, 2 >= 3 is false and
      // the file is read; with two tokens it is refused before anything is indexed.
      if (i + 2 >= tokens->size() || !(*tokens)[i + 1].quoted) return std::unexpected("expected file \"PATH\" STATUS");
      const auto status = status_named((*tokens)[i + 2].text);
      if (!status) return std::unexpected("unknown file status " + (*tokens)[i + 2].text);
      git::diff::DiffFile file;
      // File ids count from 1 in the order of the spec.
      file.id = exact.files.size() + 1;
      file.status = *status;
      // An added file has no old path and a deleted one no new path. Any other status gets the one
      // given path on both sides.
      if (*status != git::diff::FileStatus::Added) file.old_path = (*tokens)[i + 1].text;
      if (*status != git::diff::FileStatus::Deleted) file.new_path = (*tokens)[i + 1].text;
      exact.files.push_back(std::move(file));
      i += 3;
    } else if (t.text == "hunk") {
      // The bound is checked before the next token is read, so a closing hunk with no ID ends in
      // the error below.
      const auto id = i + 1 < tokens->size() ? number_of((*tokens)[i + 1].text) : std::nullopt;
      if (!id || exact.files.empty()) return std::unexpected("expected hunk ID after a file");
      exact.files.back().hunks.emplace_back().id = *id;
      i += 2;
    } else {
      return std::unexpected("unexpected " + t.text + " in the diff");
    }
  }
  return exact;
}

// The position found here is handed to failure_kind as an index, so this list and its kinds array
// must keep the same order and length.
constexpr std::array<std::string_view, 10> kGitFailureKinds = {
    "Cancelled",     "TimedOut",           "OutputLimit",
    "Command",       "InvalidData",        "StaleRequest",
    "CredentialsRequired", "SshHostVerificationRequired", "RejectedPush",
    "UncertainOutcome"};

// Not inlined: g++ 12 at -O3 takes the inlined copy of the kind's variant for uninitialized where
// the caller moves it into the failure (a false positive that -Werror would make fatal).
[[gnu::noinline]] git::GitFailureKind failure_kind(std::size_t index) {
  using K = git::GitFailureKind;
  static const std::array<K::Value, 10> kinds = {
      K::Cancelled{},           K::TimedOut{},    K::OutputLimit{}, K::Command{}, K::InvalidData{}, K::StaleRequest{},
      K::CredentialsRequired{}, K::SshHostVerificationRequired{}, K::RejectedPush{},   K::UncertainOutcome{}};
  return {kinds[index]};
}

}  // namespace

std::expected<app::Action, std::string> diff_answer(const app::Effect::PrepareDiff& effect, std::string_view rest) {
  const auto first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::unexpected("expected diff SPEC or failed KIND \"TEXT\"");
  rest.remove_prefix(first);
  // Generation and request id are copied from the effect, so the answer carries the marks of the
  // preparation it stands for. The empty outcome is replaced on both successful paths below.
  app::Action::DiffPrepared result{effect.worktree, {}, effect.request.generation, effect.request_id};
  if (rest.starts_with("diff")) {
    auto exact = diff_of(effect.listed().request, rest.substr(4));
    if (!exact) return std::unexpected(exact.error());
    // The rows are built from exact before the next statement moves it away, so these two steps
    // cannot change places.
    auto presentation = std::make_shared<diff::DiffPresentation>(diff::render::build_diff_rows(*exact, {}));
    result.outcome = app::PreviewPresentation{std::make_shared<diff::PreparedDiff>(std::move(*exact)),
                                              std::move(presentation)};
    return app::Action{std::move(result)};
  }
  auto tokens = tokens_of(rest);
  // A failure is exactly three tokens, the last one quoted, so a message of several words needs
  // its quotes.
  if (!tokens || tokens->size() != 3 || (*tokens)[0].text != "failed" || !(*tokens)[2].quoted) {
    return std::unexpected("expected diff SPEC or failed KIND \"TEXT\"");
  }
  const auto kind = std::ranges::find(kGitFailureKinds, (*tokens)[1].text);
  if (kind == kGitFailureKinds.end()) return std::unexpected("unknown failure kind " + (*tokens)[1].text);
  result.outcome = std::unexpected(app::DiffFailure{
      std::move((*tokens)[2].text), failure_kind(static_cast<std::size_t>(kind - kGitFailureKinds.begin()))});
  return app::Action{std::move(result)};
}

}  // namespace ovix::app_script
