// Overlapping captures to disjoint spans: the tie-break, and agreement with a slow definition.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <queue>
#include <random>
#include <sstream>
#include <tuple>

#include "diff/syntax/capture_sweep.hpp"
#include "diff/syntax/collect_captures.hpp"
#include "diff/syntax/highlight_cache.hpp"
#include "diff/syntax/parse_handles.hpp"
#include "diff/syntax/tree_spans.hpp"

namespace ovix::diff::syntax {
namespace {

// Ranges are half-open, so a capture ending at 5 and another starting at 5 touch without
// overlapping.
CaptureSpan cap(std::string name, std::uint64_t start, std::uint64_t end, std::uint64_t pattern = 0,
                std::uint8_t layer = 0) {
  return {std::move(name), start, end, pattern, layer};
}

// The later start wins, then the shorter range, the higher layer, the later pattern and last the
// later capture in the input. The cases take these one at a time, followed by the joining of
// touching spans that share a name.
TEST(CaptureSweep, TieBreaks) {
  struct Case {
    const char* what;
    std::vector<CaptureSpan> captures;
    std::vector<CaptureSpan> spans;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"zero-width captures colour nothing", {cap("a", 3, 3), cap("b", 5, 4)}, {}},
      {"an inner capture splits the outer one",
       {cap("string", 0, 10, 0), cap("escape", 3, 5, 1)},
       {cap("string", 0, 3, 0), cap("escape", 3, 5, 1), cap("string", 5, 10, 0)}},
      {"inner wins whatever the collection order and pattern",
       {cap("y", 2, 4, 0), cap("x", 0, 10, 7)},
       {cap("x", 0, 2, 7), cap("y", 2, 4, 0), cap("x", 4, 10, 7)}},
      {"same start: the shorter wins, the longer resumes",
       {cap("long", 0, 8, 5), cap("short", 0, 3, 1)},
       {cap("short", 0, 3, 1), cap("long", 3, 8, 5)}},
      {"same range: the later pattern wins", {cap("a", 0, 4, 4), cap("b", 0, 4, 9)}, {cap("b", 0, 4, 9)}},
      {"same range: the later pattern wins in either order",
       {cap("b", 0, 4, 9), cap("a", 0, 4, 4)},
       {cap("b", 0, 4, 9)}},
      {"one pattern capturing one node twice: the later capture wins",
       {cap("comment", 0, 4, 3), cap("spell", 0, 4, 3)},
       {cap("spell", 0, 4, 3)}},
      {"same range: the inline layer beats the block layer, even of a later pattern",
       {cap("heading", 2, 8, 30, 0), cap("italic", 2, 8, 1, 1)},
       {cap("italic", 2, 8, 1, 1)}},
      {"touching spans of one name join, keeping the first's pattern",
       {cap("keyword", 0, 5, 4), cap("keyword", 5, 9, 6)},
       {cap("keyword", 0, 9, 4)}},
      {"a gap keeps them apart",
       {cap("keyword", 0, 5, 4), cap("keyword", 6, 9, 4)},
       {cap("keyword", 0, 5, 4), cap("keyword", 6, 9, 4)}},
      {"segments of one name from different captures join",
       {cap("s", 0, 10, 0), cap("s", 2, 4, 1), cap("t", 6, 8, 2)},
       {cap("s", 0, 6, 0), cap("t", 6, 8, 2), cap("s", 8, 10, 0)}},
      {"a region covered only by an ended capture gets no span",
       {cap("a", 0, 3), cap("b", 1, 2), cap("c", 5, 6)},
       {cap("a", 0, 1), cap("b", 1, 2), cap("a", 2, 3), cap("c", 5, 6)}},
      {"names compare byte for byte", {cap("Key", 0, 2), cap("key", 2, 4)}, {cap("Key", 0, 2), cap("key", 2, 4)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sweep_captures(c.captures), c.spans) << c.what;
  }
}

// Both slow sweeps start alike: the non-empty captures in the sweep's order, and every distinct
// boundary among them, in order.
std::vector<std::uint64_t> sort_and_bound(std::vector<CaptureSpan>& captures) {
  std::erase_if(captures, [](const CaptureSpan& c) { return c.start >= c.end; });
  std::stable_sort(captures.begin(), captures.end(), [](const CaptureSpan& a, const CaptureSpan& b) {
    // The ends are swapped between the two sides, so at equal starts the longer capture sorts
    // first and the one that should win comes later: [0, 8) goes before [0, 3). The sort has to be
    // stable, as captures equal in all four keys are ranked by their place in the input.
    return std::tuple(a.start, b.end, a.layer, a.pattern) < std::tuple(b.start, a.end, b.layer, b.pattern);
  });
  std::vector<std::uint64_t> bounds;
  for (const CaptureSpan& c : captures) bounds.insert(bounds.end(), {c.start, c.end});
  std::sort(bounds.begin(), bounds.end());
  // Without duplicates, each pair of neighbouring boundaries is a gap of at least one byte. [0, 8)
  // and [0, 3) give 0, 0, 3, 8 and then 0, 3, 8.
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  return bounds;
}

// Gives the gap [from, to) to `winner`, joining it to the span before when the names match.
void give_gap(std::vector<CaptureSpan>& out, const CaptureSpan& winner, std::uint64_t from, std::uint64_t to) {
  // Looking at the last span is enough because callers hand over the gaps in ascending order. The
  // end must equal the new start, or two keywords with an uncovered byte between them would become
  // one. A joined span keeps the pattern and layer of its first piece.
  if (!out.empty() && out.back().end == from && out.back().name == winner.name) {
    out.back().end = to;
  } else {
    out.push_back(cap(winner.name, from, to, winner.pattern, winner.layer));
  }
}

// The slow definition: each gap between boundaries goes to the highest-ranked capture covering
// it (rank as the sweep's heap, the sorted position last), then equal names that touch join.
std::vector<CaptureSpan> reference(std::vector<CaptureSpan> captures) {
  // This also sorts the captures, so it has to run before their positions are used as the last
  // tie-break. They are this function's own copy, and the caller's stay in collection order.
  const std::vector<std::uint64_t> bounds = sort_and_bound(captures);
  std::vector<CaptureSpan> out;
  // Writing k + 1 on the left keeps an empty list of boundaries out of the loop; size() - 1 would
  // wrap round to a huge number.
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    const CaptureSpan* best = nullptr;
    std::size_t best_index = 0;
    for (std::size_t i = 0; i < captures.size(); ++i) {
      const CaptureSpan& c = captures[i];
      // Each start and end is a boundary, so no capture begins or stops inside a gap, and covering
      // its first byte means covering it whole.
      if (c.start > bounds[k] || c.end <= bounds[k]) continue;
      // As in the sort, the ends are crossed so that the shorter capture ranks higher. For x over
      // [0, 10) and y over [2, 4), the gap from 2 to 4 goes to y for its later start, and x has
      // the gaps on either side. The position settles full ties, so there is exactly one winner.
      if (!best || std::tuple(c.start, best->end, c.layer, c.pattern, i) >
                       std::tuple(best->start, c.end, best->layer, best->pattern, best_index)) {
        best = &c;
        best_index = i;
      }
    }
    if (best) give_gap(out, *best, bounds[k], bounds[k + 1]);
  }
  return out;
}

TEST(CaptureSweep, AgreesWithTheSlowDefinitionOnRandomCaptures) {
  // The seed is fixed, so the round number in a failure message leads back to the same captures
  // when run again with the same standard library.
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    std::vector<CaptureSpan> captures;
    const int count = std::uniform_int_distribution(0, 12)(random);
    for (int i = 0; i < count; ++i) {
      // The ranges are small on purpose: with 21 starts, lengths from 0 to 8, four names, four
      // patterns and two layers, equal starts, equal ranges and zero-width captures turn up often.
      const std::uint64_t start = std::uniform_int_distribution(0, 20)(random);
      const std::uint64_t end = start + std::uniform_int_distribution(0, 8)(random);
      captures.push_back(cap(std::string(1, static_cast<char>('a' + std::uniform_int_distribution(0, 3)(random))),
                             start, end, std::uniform_int_distribution(0, 3)(random),
                             static_cast<std::uint8_t>(std::uniform_int_distribution(0, 1)(random))));
    }
    const std::vector<CaptureSpan> spans = sweep_captures(captures);
    ASSERT_EQ(spans, reference(captures)) << "round " << round;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      ASSERT_LT(spans[i].start, spans[i].end);
      if (i > 0) {
        // Neighbours may touch, so equality is allowed here: two spans with different names can
        // meet at one offset.
        ASSERT_LE(spans[i - 1].end, spans[i].start);
      }
    }
  }
}

// The sweep as a priority queue over every boundary, as it was first written: fast enough for
// large inputs, and independent of the stack walk.
std::vector<CaptureSpan> sweep_by_boundaries(std::vector<CaptureSpan> captures) {
  const std::vector<std::uint64_t> bounds = sort_and_bound(captures);
  // The queue keeps its greatest element on top, so "lower" has to rank the winner highest, by the
  // same keys as the slow definition. It compares positions in the sorted captures, which
  // therefore must not move while the heap is in use.
  const auto lower = [&captures](std::size_t a, std::size_t b) {
    const CaptureSpan& x = captures[a];
    const CaptureSpan& y = captures[b];
    return std::tuple(x.start, y.end, x.layer, x.pattern, a) < std::tuple(y.start, x.end, y.layer, y.pattern, b);
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(lower)> heap(lower);
  std::vector<CaptureSpan> out;
  std::size_t next = 0;
  // Captures enter in order of start, so one index is enough to feed the heap. An ended capture is
  // removed when it reaches the top, and one buried deeper can wait there because it does not
  // decide the winner.
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    while (next < captures.size() && captures[next].start <= bounds[k]) heap.push(next++);
    while (!heap.empty() && captures[heap.top()].end <= bounds[k]) heap.pop();
    // With a over [0, 3), b over [1, 2) and c over [5, 6), b is dropped at 2 and a resumes; at 3
    // the heap runs empty, and the gap up to 5 gets no span.
    if (heap.empty()) continue;
    give_gap(out, captures[heap.top()], bounds[k], bounds[k + 1]);
  }
  return out;
}

// A real source file of some 4,000 lines: the parsing library's query engine, read as C++.
std::string large_source_file() {
  // The compiler names this file relative to the build folder, where the binary is, or absolutely.
  const auto here = std::filesystem::path(OVIX_BINARY).parent_path() / __FILE__;
  const auto path = here.parent_path() / "../../../node_modules/tree-sitter/vendor/tree-sitter/lib/src/query.c";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CaptureSweep, AgreesWithTheBoundarySweepOnTheCapturesOfALargeRealFile) {
  const std::string text = large_source_file();
  // A file that cannot be opened reads as empty text. This check turns that into a failure, where
  // two empty span lists would otherwise compare equal.
  ASSERT_GT(text.size(), 100'000u);
  const auto compiled = highlight_configs().get(Language::Cpp);
  ASSERT_TRUE(compiled) << compiled.error().display();
  const ParserHandle parser(ts_parser_new());
  // Setting the language fails when the grammar was built for a parser interface that the library
  // does not support, and without a language there would be no tree to query.
  ASSERT_TRUE(ts_parser_set_language(parser.get(), (*compiled)->grammar));
  const TreeHandle tree = parse_text(*parser, text);
  ASSERT_TRUE(tree);
  std::vector<RawCapture> raw;
  collect_captures((*compiled)->main, *tree, text, 0, 0, raw);
  ASSERT_GT(raw.size(), 10'000u);

  const std::vector<std::string>& names = (*compiled)->main.capture_names;
  std::vector<CaptureSpan> named;
  // A raw capture carries its name as an index into the config's list, while the boundary sweep
  // compares names as text, so they are resolved first.
  for (const RawCapture& c : raw) named.push_back(cap(names[c.name], c.start, c.end, c.pattern, c.layer));
  // The views point into the strings of the compiled config, which has to outlive each sweep that
  // uses them.
  const std::vector<std::string_view> name_views(names.begin(), names.end());

  const std::vector<CaptureSpan> expected = sweep_by_boundaries(named);
  EXPECT_EQ(sweep_captures(named), expected);
  EXPECT_EQ(sweep_captures(raw, name_views), expected);
  // Both layers' numbering: the same captures as an inline layer whose names follow a block
  // layer's give the same spans, the layer aside.
  std::vector<RawCapture> shifted = raw;
  std::vector<std::string_view> two_layers(name_views);
  two_layers.insert(two_layers.end(), name_views.begin(), name_views.end());
  // The list now holds the names twice, so an index raised by the length of one list lands on the
  // same name in the second half. With 10 names, index 3 becomes 13 and still reads the same. The
  // sweep must therefore join spans by the text of their names or an equivalent, not by which half
  // an index is in.
  for (RawCapture& c : shifted) c.name += static_cast<std::uint32_t>(name_views.size());
  EXPECT_EQ(sweep_captures(shifted, two_layers), expected);
}

// Texts where most cuts between windows fall inside something that reaches over them: comments
// and strings over several lines, a macro continued over lines, nesting, text a predicate reads.
constexpr std::string_view kMixedCpp = R"text(/* A block comment
   over three lines, with "quotes" and 'ticks'
   and a // line comment inside. */
#include <vector>
#define TWICE(x) \
  ((x) + \
   (x))
namespace outer { namespace inner {
template <typename T, int N = 3>
struct Holder : public Base<T> {
  static constexpr auto raw = R"delim(raw string
over two lines )" still raw)delim";
  std::vector<T> items{1, 2, 0x1F, 'c', u8"text\n"};
  virtual ~Holder() override = default;
  T get() const noexcept { return items.empty() ? T{} : items[N % 2]; } // trailing
};
}}  // namespaces
int main() { return MAX_VALUE + TWICE(1); }
)text";

// The docstring crosses a line break and the f-string has interpolations nested in it, so a cut at
// either place falls within more than one syntax node.
constexpr std::string_view kMixedPython = R"text(def f(a, b=2):
    """A docstring
    over lines."""
    s = f"{a!r} and {b}"  # comment
    return [x for x in range(a) if x % 2]

class C(Base):
    NAME = 'value'
    @property
    def g(self): return None
)text";

// The template string covers three lines, and its substitution has a line break of its own, so a
// window can begin inside both at once.
constexpr std::string_view kMixedJavaScript = R"text(const t = `template ${a +
  b} spanning
lines`;
/** doc
 * comment */
function f(x) { return /re+gex/g.test(x) ? x : null; }
class K extends Base { #p = 1; static m() { return this.#p; } }
)text";

// One walk of the whole tree, swept at once: what the capture walk was before it was shared out.
std::vector<CaptureSpan> whole_walk(const HighlightConfig& config, const TSTree& tree, std::string_view text) {
  std::vector<RawCapture> raw;
  collect_captures(config, tree, text, 0, 0, raw);
  // These views borrow the config's strings, so the config must stay alive until the sweep
  // returns; the raw captures are no longer needed here and are moved.
  const std::vector<std::string_view> names(config.capture_names.begin(), config.capture_names.end());
  return sweep_captures(std::move(raw), names);
}

TEST(CaptureSweep, WindowsOfTheWalkJoinToTheSpansOfOneWholeWalk) {
  struct Case {
    std::string_view what;
    Language language;
    std::string text;
    std::vector<std::size_t> windows;
  };
  // The counts are mostly not multiples of one another, which puts the cuts at different offsets.
  // Asking for 97 windows over the roughly 200 bytes of the Python text leaves about two bytes to
  // each on average, less than most of its tokens.
  const std::vector<std::size_t> many = {2, 3, 4, 7, 16, 41, 97};
  const Case cases[] = {
      {"mixed C++", Language::Cpp, std::string(kMixedCpp), many},
      {"mixed Python", Language::Python, std::string(kMixedPython), many},
      {"mixed JavaScript", Language::JavaScript, std::string(kMixedJavaScript), many},
      {"a large real file", Language::Cpp, large_source_file(), {2, 3, 4, 5, 9}},
      {"an empty text", Language::Cpp, "", {1, 4}},
      {"fewer bytes than windows", Language::Cpp, "x;", {2, 4}},
  };
  for (const Case& c : cases) {
    const auto compiled = highlight_configs().get(c.language);
    ASSERT_TRUE(compiled) << compiled.error().display();
    const HighlightConfig& config = (*compiled)->main;
    const ParserHandle parser(ts_parser_new());
    ASSERT_TRUE(ts_parser_set_language(parser.get(), (*compiled)->grammar));
    const TreeHandle tree = parse_text(*parser, c.text);
    ASSERT_TRUE(tree) << c.what;
    const std::vector<CaptureSpan> expected = whole_walk(config, *tree, c.text);
    // Two empty results would agree without proving anything, so the longer texts must yield a
    // fair number of spans. The empty text and "x;" are exempt, as they test the limits of the
    // division into windows.
    if (c.text.size() > 100) {
      EXPECT_GT(expected.size(), 20u) << c.what;
    }
    // A single window has no cuts, so a mismatch here points at the walk itself, and one in the
    // loop below at how windows are cut or joined.
    EXPECT_EQ(tree_spans(config, *tree, c.text, 1), expected) << c.what;
    for (const std::size_t windows : c.windows) {
      EXPECT_EQ(tree_spans(config, *tree, c.text, windows), expected) << c.what << ", " << windows << " windows";
    }
  }
}

}  // namespace
}  // namespace ovix::diff::syntax
