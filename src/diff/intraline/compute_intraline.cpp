#include "diff/intraline/compute_intraline.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/processors.hpp"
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

// Set bits of a word, without a library call on processors whose baseline lacks the instruction.
std::size_t bit_count(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
}

// The comparison table of one pair, cell(i, j) being the length of the longest common subsequence
// of the old tokens from i and the new tokens from j, kept as one bit row per old suffix: the new
// tokens are taken from the last one backwards, and a bit is set where taking one more new token
// does not lengthen the common subsequence. A row follows from the one before it by one addition
// over its words (the bit-parallel form of the usual recurrence), so filling the table costs
// old count x new count / 64 word steps instead of a step per cell, and any cell is a population
// count away. The cells are exactly those of the plain table.
class LcsTable {
 public:
  // Fills the rows of the old suffixes from `first` on, the only ones a walk that starts after a
  // common prefix of `first` tokens reads.
  void fill(const Tokens& old_tokens, const Tokens& new_tokens, std::size_t first) {
    n_ = old_tokens.count();
    m_ = new_tokens.count();
    words_ = (m_ + 63) / 64;
    build_masks(old_tokens, new_tokens);
    const std::size_t rows = n_ - first;
    rows_.resize((rows + 1) * words_);
    std::fill_n(rows_.begin(), words_, ~std::uint64_t{0});
    auto mask_for_row = [&](std::size_t r) { return mask_of(old_tokens.ids[n_ - 1 - r]); };
    // next = (row + u) | (row - u) with u = row & mask; u holds only bits of row, so the
    // subtraction borrows nothing and is row & ~mask. Carries run towards the higher bits, past
    // the last token's bit where nothing is read.
    if (words_ == 1) {
      for (std::size_t r = 0; r < rows; ++r) {
        const std::uint64_t v = rows_[r];
        const std::uint64_t mask = *mask_for_row(r);
        rows_[r + 1] = (v + (v & mask)) | (v & ~mask);
      }
    } else if (words_ == 2) {
      for (std::size_t r = 0; r < rows; ++r) {
        const Pair v = load(rows_.data() + 2 * r);
        const Pair m = load(mask_for_row(r));
        store(rows_.data() + 2 * (r + 1), (v + (v & m)) | (v & ~m));
      }
    } else {
      for (std::size_t r = 0; r < rows; ++r) {
        const std::uint64_t* row = rows_.data() + r * words_;
        std::uint64_t* next = rows_.data() + (r + 1) * words_;
        const std::uint64_t* mask = mask_for_row(r);
        unsigned carry = 0;
        for (std::size_t w = 0; w < words_; ++w) {
          const std::uint64_t v = row[w];
          const std::uint64_t u = v & mask[w];
          std::uint64_t sum = 0;
          const bool first_carry = __builtin_add_overflow(v, u, &sum);
          const bool second_carry = __builtin_add_overflow(sum, std::uint64_t{carry}, &sum);
          carry = (first_carry || second_carry) ? 1 : 0;
          next[w] = sum | (v & ~mask[w]);
        }
      }
    }
    clear_slots(old_tokens);
  }

  std::uint32_t cell(std::size_t i, std::size_t j) const {
    // Row n - i, the first m - j new tokens counted from the end.
    const std::uint64_t* row = rows_.data() + (n_ - i) * words_;
    const std::size_t taken = m_ - j;
    std::size_t unchanged = 0;
    const std::size_t whole = taken / 64;
    for (std::size_t w = 0; w < whole; ++w) unchanged += bit_count(row[w]);
    if (const std::size_t rest = taken % 64; rest != 0) {
      unchanged += bit_count(row[whole] & ((std::uint64_t{1} << rest) - 1));
    }
    return static_cast<std::uint32_t>(taken - unchanged);
  }

 private:
  static constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();
  __extension__ using Pair = unsigned __int128;

  static Pair load(const std::uint64_t* words) { return (Pair{words[1]} << 64) | words[0]; }
  static void store(std::uint64_t* words, Pair value) {
    words[0] = static_cast<std::uint64_t>(value);
    words[1] = static_cast<std::uint64_t>(value >> 64);
  }

  // One mask per distinct old token, bit m - 1 - j set where new token j is that token. Only
  // the old side's tokens get one, which keeps the masks within old count x new count / 64 words.
  void build_masks(const Tokens& old_tokens, const Tokens& new_tokens) {
    std::size_t slots = 0;
    for (const std::uint32_t id : old_tokens.ids) {
      if (id >= slot_of_.size())
        slot_of_.resize(std::max<std::size_t>(std::size_t{id} + 1, 2 * slot_of_.size()), kNoSlot);
      if (slot_of_[id] == kNoSlot) slot_of_[id] = static_cast<std::uint32_t>(slots++);
    }
    masks_.assign(slots * words_, 0);
    for (std::size_t j = 0; j < m_; ++j) {
      const std::uint32_t id = new_tokens.ids[j];
      if (id >= slot_of_.size() || slot_of_[id] == kNoSlot) continue;
      const std::size_t bit = m_ - 1 - j;
      masks_[slot_of_[id] * words_ + bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }

  // The mask of an old token.
  const std::uint64_t* mask_of(std::uint32_t id) const { return masks_.data() + slot_of_[id] * words_; }

  void clear_slots(const Tokens& old_tokens) {
    for (const std::uint32_t id : old_tokens.ids) slot_of_[id] = kNoSlot;
  }

  std::size_t n_ = 0;
  std::size_t m_ = 0;
  std::size_t words_ = 0;
  std::vector<std::uint64_t> rows_;
  std::vector<std::uint64_t> masks_;
  std::vector<std::uint32_t> slot_of_ = std::vector<std::uint32_t>(256, kNoSlot);
};

struct Match {
  std::size_t i;
  std::size_t j;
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
  LcsTable& table() { return table_; }

  // The walk's matches, emptied for a pair.
  std::vector<Match>& matches() {
    matches_.clear();
    return matches_;
  }

 private:
  void split(std::string_view text, Tokens& tokens) {
    tokens.offsets.clear();
    if (one_byte_clusters(text)) {
      tokens.offsets.resize(text.size() + 1);
      std::iota(tokens.offsets.begin(), tokens.offsets.end(), std::size_t{0});
      return;
    }
    clusters_.clear();
    tui::append_graphemes(text, clusters_);
    for (const tui::Grapheme& cluster : clusters_) tokens.offsets.push_back(cluster.offset);
    tokens.offsets.push_back(text.size());
  }

  // ASCII without CR LF: every byte is a cluster of its own, as segmenting would find.
  static bool one_byte_clusters(std::string_view text) {
    return platform::ascii_prefix_length(text) == text.size() && text.find("\r\n") == std::string_view::npos;
  }

  // A one-byte cluster is its byte; longer clusters are numbered from 256 in order of appearance.
  void number(std::string_view text, Tokens& tokens) {
    tokens.ids.clear();
    if (tokens.count() == text.size()) {
      tokens.ids.assign(text.begin(), text.end());
      for (std::uint32_t& id : tokens.ids) id &= 0xFF;
      return;
    }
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
  LcsTable table_;
  std::vector<Match> matches_;
};

void mark_whole(DiffLine& line) {
  if (!line.text.empty()) line.ranges = {{0, line.text.size()}};
}

// Adds the bytes of tokens [from, to) to the ranges as one range, when there are any.
void mark_tokens(const Tokens& tokens, std::size_t from, std::size_t to, std::vector<ByteRange>& ranges) {
  if (from < to) ranges.push_back({tokens.offsets[from], tokens.offsets[to]});
}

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

  // The walk matches a common prefix without reading the table.
  std::size_t prefix = 0;
  while (prefix < n && prefix < m && a.ids[prefix] == b.ids[prefix]) ++prefix;
  LcsTable& table = scratch.table();
  table.fill(a, b, prefix);

  std::vector<Match>& matches = scratch.matches();
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (a.ids[i] == b.ids[j]) {
      matches.push_back({i, j});
      ++i;
      ++j;
    } else if (table.cell(i + 1, j) >= table.cell(i, j + 1)) {
      ++i;  // a tie skips the old token first
    } else {
      ++j;
    }
  }

  // A match far from the diagonal that is not part of a diagonal run is a coincidence: its
  // clusters count as changed. The tokens between two kept matches form one changed range; two
  // such ranges never touch, a kept token lying between them.
  std::size_t old_from = 0;
  std::size_t new_from = 0;
  for (std::size_t k = 0; k < matches.size(); ++k) {
    const auto [i, j] = matches[k];
    const bool near = (i > j ? i - j : j - i) <= 1;
    const bool after_run = k > 0 && matches[k - 1].i + 1 == i && matches[k - 1].j + 1 == j;
    const bool before_run = k + 1 < matches.size() && matches[k + 1].i == i + 1 && matches[k + 1].j == j + 1;
    if (!(near || after_run || before_run)) continue;
    mark_tokens(a, old_from, i, removed.ranges);
    mark_tokens(b, new_from, j, added.ranges);
    old_from = i + 1;
    new_from = j + 1;
  }
  mark_tokens(a, old_from, n, removed.ranges);
  mark_tokens(b, new_from, m, added.ranges);
}

// Lines a diff needs per thread before it uses more than one, and the most threads it uses.
constexpr std::size_t kLinesPerWorker = 8192;
constexpr std::size_t kMaxWorkers = 4;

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
  std::vector<std::vector<DiffLine>*> hunks;
  std::size_t lines = 0;
  for (git::diff::DiffFile& file : diff.files) {
    for (git::diff::DiffHunk& hunk : file.hunks) {
      hunks.push_back(&hunk.lines);
      lines += hunk.lines.size();
    }
  }
  // Hunks share nothing, so large diffs spread them over a few threads, each with its own
  // buffers; every hunk gets the same ranges whichever thread takes it.
  const std::size_t workers =
      std::min({platform::usable_processors(), kMaxWorkers, 1 + lines / kLinesPerWorker, hunks.size()});
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    try {
      Scratch scratch;
      for (std::size_t k = next++; k < hunks.size(); k = next++) compute_hunk(*hunks[k], scratch);
    } catch (...) {
      next = hunks.size();
      const std::lock_guard guard(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t w = 1; w < workers; ++w) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no thread to be had: the ones started and this one share the hunks
      }
    }
    work();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ovix::diff::intraline
