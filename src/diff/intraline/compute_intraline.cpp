#include "diff/intraline/compute_intraline.hpp"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/utf8.hpp"
#include "tui/text.hpp"

namespace ovix::diff::intraline {

namespace {

using git::diff::ByteRange;
using git::diff::DiffLine;
using git::diff::LineKind;

// One line's clusters as byte offsets and, once the pair is known to be compared, ids: equal ids
// mean equal bytes, so the table compares numbers.
struct Tokens {
  std::vector<std::size_t> offsets;  // one per cluster, then the text length
  std::vector<std::uint32_t> ids;

  std::size_t count() const { return offsets.size() - 1; }
};

// Buffers reused from pair to pair within one diff: the results are the same as with fresh
// buffers, and a diff of many long pairs does not allocate a table per pair.
class Scratch {
 public:
  void split(std::string_view old_text, std::string_view new_text) {
    split(old_text, old_);
    split(new_text, new_);
  }

  void number(std::string_view old_text, std::string_view new_text) {
    multi_byte_.clear();
    number(old_text, old_);
    number(new_text, new_);
  }

  const Tokens& old_tokens() const { return old_; }
  const Tokens& new_tokens() const { return new_; }

  // Room for `cells` cells, contents unspecified.
  std::uint32_t* table(std::size_t cells) {
    if (cells > capacity_) {
      table_ = std::make_unique_for_overwrite<std::uint32_t[]>(cells);
      capacity_ = cells;
    }
    return table_.get();
  }

 private:
  void split(std::string_view text, Tokens& tokens) {
    clusters_.clear();
    tui::append_graphemes(text, clusters_);
    tokens.offsets.clear();
    for (const tui::Grapheme& cluster : clusters_) tokens.offsets.push_back(cluster.offset);
    tokens.offsets.push_back(text.size());
  }

  // A one-byte cluster is its byte; longer clusters are numbered from 256 in order of appearance.
  void number(std::string_view text, Tokens& tokens) {
    tokens.ids.clear();
    for (std::size_t k = 0; k < tokens.count(); ++k) {
      const std::string_view bytes = text.substr(tokens.offsets[k], tokens.offsets[k + 1] - tokens.offsets[k]);
      if (bytes.size() == 1) {
        tokens.ids.push_back(static_cast<unsigned char>(bytes[0]));
      } else {
        const auto next = static_cast<std::uint32_t>(256 + multi_byte_.size());
        tokens.ids.push_back(multi_byte_.try_emplace(bytes, next).first->second);
      }
    }
  }

  std::vector<tui::Grapheme> clusters_;
  // Multi-byte clusters of the current pair; the views point into its two texts.
  std::unordered_map<std::string_view, std::uint32_t> multi_byte_;
  Tokens old_;
  Tokens new_;
  std::unique_ptr<std::uint32_t[]> table_;
  std::size_t capacity_ = 0;
};

void mark_whole(DiffLine& line) {
  if (!line.text.empty()) line.ranges = {{0, line.text.size()}};
}

// Adds the token's bytes to the ranges, merged into the last range when they touch.
void mark_token(const Tokens& tokens, std::size_t token, std::vector<ByteRange>& ranges) {
  const std::uint64_t start = tokens.offsets[token];
  const std::uint64_t end = tokens.offsets[token + 1];
  if (!ranges.empty() && ranges.back().end == start) {
    ranges.back().end = end;
  } else {
    ranges.push_back({start, end});
  }
}

struct Match {
  std::size_t i;
  std::size_t j;
};

void compare_pair(DiffLine& removed, DiffLine& added, Scratch& scratch) {
  if (!platform::is_valid_utf8(removed.text) || !platform::is_valid_utf8(added.text)) {
    mark_whole(removed);
    mark_whole(added);
    return;
  }
  scratch.split(removed.text, added.text);
  const Tokens& a = scratch.old_tokens();
  const Tokens& b = scratch.new_tokens();
  const std::size_t n = a.count();
  const std::size_t m = b.count();
  std::uint64_t pairs = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(m), &pairs) ||
      pairs > kMaxTokenPairs) {
    mark_whole(removed);
    mark_whole(added);
    return;
  }
  scratch.number(removed.text, added.text);

  // cell(i, j): the longest common subsequence of old tokens from i and new tokens from j.
  const std::size_t width = m + 1;
  std::uint32_t* table = scratch.table((n + 1) * width);
  auto cell = [table, width](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * width + j]; };
  for (std::size_t j = 0; j <= m; ++j) cell(n, j) = 0;
  for (std::size_t i = n; i-- > 0;) {
    cell(i, m) = 0;
    for (std::size_t j = m; j-- > 0;) {
      cell(i, j) = a.ids[i] == b.ids[j] ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
    }
  }

  std::vector<Match> matches;
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (a.ids[i] == b.ids[j]) {
      matches.push_back({i, j});
      ++i;
      ++j;
    } else if (cell(i + 1, j) >= cell(i, j + 1)) {
      ++i;  // a tie skips the old token first
    } else {
      ++j;
    }
  }

  // A match far from the diagonal that is not part of a diagonal run is a coincidence: its
  // clusters count as changed.
  std::vector<bool> old_kept(n, false);
  std::vector<bool> new_kept(m, false);
  for (std::size_t k = 0; k < matches.size(); ++k) {
    const auto [i, j] = matches[k];
    const bool near = (i > j ? i - j : j - i) <= 1;
    const bool after_run = k > 0 && matches[k - 1].i + 1 == i && matches[k - 1].j + 1 == j;
    const bool before_run = k + 1 < matches.size() && matches[k + 1].i == i + 1 && matches[k + 1].j == j + 1;
    if (near || after_run || before_run) old_kept[i] = new_kept[j] = true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!old_kept[i]) mark_token(a, i, removed.ranges);
  }
  for (std::size_t j = 0; j < m; ++j) {
    if (!new_kept[j]) mark_token(b, j, added.ranges);
  }
}

void compute_hunk(std::vector<DiffLine>& lines, Scratch& scratch) {
  for (DiffLine& line : lines) line.ranges.clear();
  std::size_t k = 0;
  while (k < lines.size()) {
    if (lines[k].kind != LineKind::Removed) {
      ++k;
      continue;
    }
    const std::size_t removed = k;
    while (k < lines.size() && lines[k].kind == LineKind::Removed) ++k;
    const std::size_t added = k;
    while (k < lines.size() && lines[k].kind == LineKind::Added) ++k;
    const std::size_t removed_count = added - removed;
    const std::size_t added_count = k - added;
    const std::size_t paired = std::min(removed_count, added_count);
    for (std::size_t p = 0; p < paired; ++p) compare_pair(lines[removed + p], lines[added + p], scratch);
    for (std::size_t p = paired; p < removed_count; ++p) mark_whole(lines[removed + p]);
    for (std::size_t p = paired; p < added_count; ++p) mark_whole(lines[added + p]);
  }
}

}  // namespace

void compute_intraline(git::diff::ExactDiff& diff) {
  Scratch scratch;
  for (git::diff::DiffFile& file : diff.files) {
    for (git::diff::DiffHunk& hunk : file.hunks) compute_hunk(hunk.lines, scratch);
  }
}

}  // namespace ovix::diff::intraline
