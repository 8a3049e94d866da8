#include "diff/syntax/prepare_diff_syntax.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diff/syntax/highlight_source.hpp"
#include "diff/syntax/language.hpp"
#include "diff/syntax/line_table.hpp"
#include "git/diff/content_fingerprint.hpp"
#include "platform/side_by_side.hpp"
#include "platform/utf8.hpp"

namespace ovix::diff::syntax {

namespace {

using git::diff::ByteRange;
using git::diff::ContentState;
using git::diff::DiffFile;
using git::diff::DiffLine;
using git::diff::ExactDiff;
using git::diff::FileContents;
using git::diff::FileSyntaxStatus;
using git::diff::LineKind;
using git::diff::LineSpan;
using git::diff::SharedBytes;
using git::diff::SyntaxNotice;
using git::diff::SyntaxSide;
using git::diff::SyntaxSides;

using ContentIndex = std::unordered_map<std::uint64_t, const FileContents*>;

ContentIndex index_contents(std::span<const FileContents> contents) {
  ContentIndex index;
  index.reserve(contents.size());
  for (const FileContents& entry : contents) index.try_emplace(entry.file_id, &entry);
  return index;
}

const FileContents* entry_for(const ContentIndex& index, const DiffFile& file) {
  const auto it = index.find(file.id);
  return it == index.end() ? nullptr : it->second;
}

std::optional<Language> file_language(const DiffFile& file) {
  return language_for_path(file.new_path ? file.new_path : file.old_path);
}

FileSyntaxKey file_key(const DiffFile& file, const FileContents* entry, std::optional<Language> language) {
  FileSyntaxKey key{file.id, language, std::nullopt, std::nullopt};
  if (entry != nullptr) {
    key.old_fingerprint = git::diff::content_fingerprint(entry->old_side);
    key.new_fingerprint = git::diff::content_fingerprint(entry->new_side);
  }
  return key;
}

enum class Side : std::uint8_t { Old, New };

// Context lines show on both sides, added lines on the new, removed lines on the old; a
// no-newline marker is no line of either.
bool belongs_to(const DiffLine& line, Side side) {
  switch (line.kind) {
    case LineKind::Context: return true;
    case LineKind::Added: return side == Side::New;
    case LineKind::Removed: return side == Side::Old;
    case LineKind::NoNewlineMarker: return false;
  }
  return false;
}

// A context line keeps the old side's spans only until the new side has some to give: its new
// text is what the line shows when the two differ (a whitespace-insensitive diff).
bool takes_spans(const DiffLine& line, Side side) {
  return !(side == Side::Old && line.kind == LineKind::Context && !line.spans.empty());
}

// Gives each patch line of `side` the spans of the content line its number points at, when its
// text is that line's exactly.
void spans_from_content(DiffFile& file, Side side, std::string_view content, std::span<const ByteRange> lines,
                        std::span<const CaptureSpan> spans) {
  for (git::diff::DiffHunk& hunk : file.hunks) {
    for (DiffLine& line : hunk.lines) {
      if (!belongs_to(line, side) || !takes_spans(line, side)) continue;
      const auto number = side == Side::Old ? line.old_number : line.new_number;
      if (!number || *number < 1 || *number - 1 >= lines.size()) continue;
      const ByteRange& range = lines[*number - 1];
      if (range.end > content.size() || line.text != content.substr(range.start, range.end - range.start)) continue;
      line.spans = spans_for_range(spans, range.start, range.end);
    }
  }
}

// Highlights the side's patch lines joined by newlines when they fit the limit; true when that
// gave them spans. A failed highlight adds its notice; an oversized or non-UTF-8 text adds none.
bool spans_from_patch(DiffFile& file, Side side, Language language, std::vector<SyntaxNotice>& notices) {
  struct Placed {
    DiffLine* line;
    std::uint64_t start;
    std::uint64_t end;
  };
  std::string text;
  std::vector<Placed> placed;
  for (git::diff::DiffHunk& hunk : file.hunks) {
    for (DiffLine& line : hunk.lines) {
      if (!belongs_to(line, side)) continue;
      const std::uint64_t start = text.size();
      text += line.text;
      placed.push_back({&line, start, text.size()});
      text += '\n';
      if (text.size() > kPatchFallbackLimit) return false;
    }
  }
  if (text.empty() || !platform::is_valid_utf8(text)) return false;
  const auto spans = highlight_source(language, text);
  if (!spans) {
    notices.push_back({SyntaxNotice::Failed{spans.error().display()}});
    return false;
  }
  for (const Placed& p : placed) {
    if (takes_spans(*p.line, side)) p.line->spans = spans_for_range(*spans, p.start, p.end);
  }
  return true;
}

using Highlight = std::expected<std::vector<CaptureSpan>, SyntaxError>;

// The whole text of a side that is highlighted from its content: text in valid UTF-8.
std::optional<std::string_view> highlightable_text(const ContentState& state) {
  if (state.kind() != ContentState::Kind::Text) return std::nullopt;
  const SharedBytes& bytes = std::get<ContentState::Text>(state.value).bytes;
  const std::string_view text = bytes ? std::string_view(*bytes) : std::string_view();
  if (!platform::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// Below this many bytes on either side a second thread costs more than it saves.
constexpr std::size_t kSideBySideBytes = 16 * 1024;

struct SideHighlights {
  std::optional<Highlight> old_side;  // none: no whole text to highlight
  std::optional<Highlight> new_side;
};

// Highlights the whole texts of both sides. They are independent and each can take a good part of
// a second, so two large ones run side by side, the old one on a helper thread.
SideHighlights highlight_sides(Language language, const ContentState& old_state, const ContentState& new_state) {
  const auto old_text = highlightable_text(old_state);
  const auto new_text = highlightable_text(new_state);
  SideHighlights out;
  if (old_text && new_text && old_text->size() >= kSideBySideBytes && new_text->size() >= kSideBySideBytes) {
    const std::function<void()> sides[] = {[&] { out.old_side = highlight_source(language, *old_text); },
                                           [&] { out.new_side = highlight_source(language, *new_text); }};
    platform::run_side_by_side(sides);
    return out;
  }
  if (old_text) out.old_side = highlight_source(language, *old_text);
  if (new_text) out.new_side = highlight_source(language, *new_text);
  return out;
}

struct Highlighting {
  bool any = false;         // a side was highlighted
  bool from_patch = false;  // a side was highlighted through its patch lines
};

// `highlighted` is the side's whole text highlighted (highlight_sides), none when it is not text
// in valid UTF-8.
SyntaxSide prepare_side(DiffFile& file, Side side, const ContentState& state, Language language,
                        const std::optional<Highlight>& highlighted, std::vector<SyntaxNotice>& notices,
                        Highlighting& highlighting) {
  switch (state.kind()) {
    case ContentState::Kind::Text: {
      const SharedBytes& bytes = std::get<ContentState::Text>(state.value).bytes;
      const std::string_view text = bytes ? std::string_view(*bytes) : std::string_view();
      if (!highlighted) {
        notices.push_back({SyntaxNotice::NotUtf8{}});
        return line_table(bytes, {});
      }
      const Highlight& spans = *highlighted;
      if (!spans) {
        notices.push_back({SyntaxNotice::Failed{spans.error().display()}});
        return line_table(bytes, {});
      }
      const std::vector<ByteRange> lines = split_lines(text);
      // The patch lines get their spans even when the table is over its line limit.
      spans_from_content(file, side, text, lines, *spans);
      highlighting.any = true;
      return line_table(bytes, lines, *spans);
    }
    case ContentState::Kind::Absent: break;
    case ContentState::Kind::TooLarge:
      notices.push_back({SyntaxNotice::SideTooLarge{std::get<ContentState::TooLarge>(state.value).limit}});
      if (spans_from_patch(file, side, language, notices)) highlighting.any = highlighting.from_patch = true;
      break;
    case ContentState::Kind::Missing:
    case ContentState::Kind::UnavailableForTarget:
    case ContentState::Kind::Error:
      if (side == Side::Old) {
        notices.push_back({SyntaxNotice::OldSideUnavailable{}});
      } else {
        notices.push_back({SyntaxNotice::NewSideUnavailable{}});
      }
      break;
  }
  return side_input_from_content(&state);
}

std::unexpected<SyntaxError> cancelled() { return std::unexpected(SyntaxError{SyntaxError::Cancelled{}}); }

}  // namespace

SyntaxCacheKey syntax_cache_key(const DiffCacheKey& request, const ExactDiff& diff,
                                std::span<const FileContents> contents) {
  const ContentIndex index = index_contents(contents);
  SyntaxCacheKey key{request, {}};
  key.files.reserve(diff.files.size());
  for (const DiffFile& file : diff.files) key.files.push_back(file_key(file, entry_for(index, file), file_language(file)));
  return key;
}

std::expected<PreparedSyntax, SyntaxError> prepare_diff_syntax(ExactDiff diff, std::span<const FileContents> contents,
                                                               DiffCacheKey request,
                                                               const platform::CancelToken& cancel) {
  const ContentIndex index = index_contents(contents);
  std::vector<FileSyntaxKey> keys;
  keys.reserve(diff.files.size());
  for (DiffFile& file : diff.files) {
    if (cancel.is_cancelled()) return cancelled();
    const FileContents* entry = entry_for(index, file);
    const auto language = file_language(file);
    file.language = language;
    keys.push_back(file_key(file, entry, language));

    if (entry == nullptr) {
      file.syntax = SyntaxSides{side_input_from_content(nullptr), side_input_from_content(nullptr)};
      std::vector<SyntaxNotice> notices;
      if (language) {
        notices = {{SyntaxNotice::OldSideUnavailable{}}, {SyntaxNotice::NewSideUnavailable{}}};
      } else {
        notices = {{SyntaxNotice::NoLanguage{}}};
      }
      file.syntax_state = {FileSyntaxStatus::Unhighlighted{std::move(notices)}};
      continue;
    }
    if (!language) {
      file.syntax = SyntaxSides{side_input_from_content(&entry->old_side), side_input_from_content(&entry->new_side)};
      file.syntax_state = {FileSyntaxStatus::Unhighlighted{{{SyntaxNotice::NoLanguage{}}}}};
      continue;
    }

    std::vector<SyntaxNotice> notices;
    Highlighting highlighting;
    SyntaxSides sides;
    if (cancel.is_cancelled()) return cancelled();
    const SideHighlights highlights = highlight_sides(*language, entry->old_side, entry->new_side);
    if (cancel.is_cancelled()) return cancelled();
    sides.old_side =
        prepare_side(file, Side::Old, entry->old_side, *language, highlights.old_side, notices, highlighting);
    if (cancel.is_cancelled()) return cancelled();
    sides.new_side =
        prepare_side(file, Side::New, entry->new_side, *language, highlights.new_side, notices, highlighting);
    file.syntax = std::move(sides);
    if (!highlighting.any) {
      file.syntax_state = {FileSyntaxStatus::Unhighlighted{std::move(notices)}};
    } else if (highlighting.from_patch) {
      file.syntax_state = {FileSyntaxStatus::HighlightedFromPatch{*language}};
    } else {
      file.syntax_state = {FileSyntaxStatus::Highlighted{*language}};
    }
  }
  // The whole contents stay with the acquired diff; the sides share what they need of them.
  diff.contents.clear();
  return PreparedSyntax{std::move(diff), SyntaxCacheKey{std::move(request), std::move(keys)}};
}

}  // namespace ovix::diff::syntax
