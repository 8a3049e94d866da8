// Frames built from random drawing operations, each a small change of the one before, flushed
// through the terminal writer and replayed on a virtual screen: after every flush the screen must
// show exactly the buffer, and nothing but the writer's own sequences may have been sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/virtual_screen.hpp"
#include "tui/block.hpp"
#include "tui/clear.hpp"
#include "tui/memory_backend.hpp"
#include "tui/paragraph.hpp"
#include "tui/terminal.hpp"

namespace ovix::tui {
namespace {

// The pieces mix wide clusters, combining marks, joined sequences, control bytes and invalid
// UTF-8. They get concatenated, so clusters can also form across a seam: the lone third flag
// letter pairs with the first one of a following flag piece.
const char* const kTexts[] = {
    "plain text",  "日本語",       "e\u0301",  "🚀",      "🇩🇪🇫", "❤\uFE0F",     "\x1b[2J",   "a\tb",
    "\xff\xfe",    "╭─╮│●",        "\u200B",   "한국어",  "x",      "   ",           "\uF111 ok", "a\x1b]0;x\x07" "b",
    "👨\u200D👩\u200D👧", "ab日c", "\r\n", "\xc2\x9b" "31m", "long words wrap around here", "",
    "\t\U0001F3FD", "\x07\u0903",
};

// Holds the one random engine of a run, so a seed repeats the same frames and a failure can be
// reproduced. Adding, removing or reordering a draw changes everything after it. The standard does
// not fix the results of uniform_int_distribution, so another standard library may give other
// frames for the same seed.
class Generator {
 public:
  Generator(uint32_t seed, bool colours) : rng_(seed), colours_(colours) {}

  // The distribution includes its upper bound, hence n - 1. Zero is answered first, because n - 1
  // would wrap to the largest value.
  uint32_t below(uint32_t n) { return n == 0 ? 0 : std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  // below(100) gives 0 to 99, so chance(20) holds for 20 of 100 values.
  bool chance(uint32_t percent) { return below(100) < percent; }

  std::string text() {
    std::string s;
    for (uint32_t n = 1 + below(3); n > 0; --n) {
      if (chance(20)) {
        // Arbitrary bytes, as a path or a diff line may hold them.
        for (uint32_t k = below(8); k > 0; --k) s += static_cast<char>(below(256));
      } else {
        s += kTexts[below(std::size(kTexts))];
      }
    }
    return s;
  }

  Color color() {
    switch (below(4)) {
      case 0: return Color{};
      case 1: return Color::basic(static_cast<uint8_t>(below(16)));
      case 2: return Color::indexed(static_cast<uint8_t>(below(256)));
      default: return Color::rgb_color(static_cast<uint8_t>(below(256)), static_cast<uint8_t>(below(256)), 7);
    }
  }

  Style style() {
    Style s;
    // Without colours, neither field is set at all; the check at the end of run_frames depends on
    // this.
    if (colours_ && chance(50)) s.fg = color();
    if (colours_ && chance(40)) s.bg = color();
    // Combining two draws with AND leaves each of the five bits set one time in four instead of
    // one in two. The same bit may be both added and removed.
    s.add_modifier = static_cast<Modifier>(below(32) & below(32));
    s.sub_modifier = static_cast<Modifier>(below(32) & below(32));
    return s;
  }

  // Positions and sizes deliberately exceed the screen: at width 24, x runs to 25 and the width to
  // 27. Empty, clipped and fully outside areas all occur.
  Rect rect(Size size) {
    return Rect{static_cast<uint16_t>(below(size.width + 2)), static_cast<uint16_t>(below(size.height + 2)),
                static_cast<uint16_t>(below(size.width + 4)), static_cast<uint16_t>(below(size.height + 4))};
  }

  Line line() {
    Line l;
    for (uint32_t n = below(3); n > 0; --n) l.spans.push_back(Span{text(), style()});
    l.style = style();
    return l;
  }

  // One drawing operation with its parameters fixed now.
  std::function<void(Frame&)> operation(Size size) {
    // Values 4 and 5 both reach the default, so paragraphs come up twice as often as each other
    // operation.
    switch (below(6)) {
      case 0: {
        auto x = static_cast<uint16_t>(below(size.width + 2));
        auto y = static_cast<uint16_t>(below(size.height + 1));
        // The closures hold their parameters by value, as they are replayed in later frames,
        // possibly after the screen has changed size.
        return [x, y, t = text(), s = style()](Frame& f) { f.buffer().set_string(x, y, t, s); };
      }
      case 1:
        return [r = rect(size), s = style()](Frame& f) { f.buffer().set_style(r, s); };
      case 2:
        return [r = rect(size)](Frame& f) { Clear{}.render(r, f.buffer()); };
      case 3: {
        Block b;
        b.border_set = chance(50) ? BorderSet::Rounded : BorderSet::Plain;
        b.border_style = style();
        b.style = style();
        b.title = line();
        b.bottom_title = line();
        return [b, r = rect(size)](Frame& f) { b.render(r, f.buffer()); };
      }
      default: {
        Paragraph p;
        for (uint32_t n = below(5); n > 0; --n) p.lines.push_back(line());
        p.style = style();
        p.alignment = chance(50) ? Alignment::Left : Alignment::Center;
        if (chance(50)) p.wrap = Wrap{chance(50)};
        p.scroll_x = static_cast<uint16_t>(below(3));
        p.scroll_y = static_cast<uint16_t>(below(2));
        return [p, r = rect(size)](Frame& f) { p.render(r, f.buffer()); };
      }
    }
  }

 private:
  std::mt19937 rng_;
  bool colours_;
};

// Keeps a list of operations, changes it a little for each frame, redraws the whole list and
// compares the replayed output with the terminal's last frame. A failed ASSERT returns from this
// function only, so the caller still goes on to its next seed.
void run_frames(uint32_t seed, int frames, bool colours) {
  Generator gen(seed, colours);
  Size size{24, 8};
  auto backend = std::make_unique<MemoryBackend>(size);
  // The pointer is taken before ownership moves into the terminal, which must outlive its use.
  MemoryBackend* memory = backend.get();
  Terminal terminal(std::move(backend));
  test::VirtualScreen screen(size.width, size.height);
  std::vector<std::function<void(Frame&)>> ops;
  for (int i = 0; i < frames; ++i) {
    if (gen.chance(4)) {
      // Adding one keeps both sides above zero. The backend and the screen must change together,
      // or the comparison would be between different sizes.
      size = Size{static_cast<uint16_t>(1 + gen.below(40)), static_cast<uint16_t>(1 + gen.below(12))};
      memory->set_size(size);
      screen.resize(size.width, size.height);
    }
    if (gen.chance(3)) {
      // Anything this writes is read together with the next frame's output, since take_output is
      // called once per frame, after draw.
      ASSERT_TRUE(terminal.clear().has_value());
    }
    // Mostly small changes of the previous frame, sometimes a fresh one.
    if (gen.chance(5)) ops.clear();
    // Makes one to three changes. With a non-empty list, 40% replace an operation, 20% of the
    // remaining 60% (12%) erase one, and 48% append; an empty list can only grow.
    for (uint32_t n = 1 + gen.below(3); n > 0; --n) {
      if (!ops.empty() && gen.chance(40)) {
        ops[gen.below(static_cast<uint32_t>(ops.size()))] = gen.operation(size);
      } else if (!ops.empty() && gen.chance(20)) {
        ops.erase(ops.begin() + gen.below(static_cast<uint32_t>(ops.size())));
      } else {
        ops.push_back(gen.operation(size));
      }
    }
    std::optional<Position> cursor;
    if (gen.chance(30)) {
      // x may equal the width, one column past the edge, to cover a cursor that must stay hidden.
      cursor = Position{static_cast<uint16_t>(gen.below(size.width + 1)), static_cast<uint16_t>(gen.below(size.height))};
    }
    auto drawn = terminal.draw([&](Frame& f) {
      for (const auto& op : ops) op(f);
      if (cursor) f.set_cursor(cursor->x, cursor->y);
    });
    ASSERT_TRUE(drawn.has_value());
    // The screen keeps its contents between frames, so a changed cell that the writer failed to
    // send stays stale and fails the comparison below.
    screen.feed(memory->take_output());
    ASSERT_TRUE(screen.faults().empty()) << "frame " << i << ": " << screen.faults().front();
    ASSERT_EQ(screen.compare(terminal.last_frame()), "") << "frame " << i;
    const bool shown = cursor && cursor->x < size.width && cursor->y < size.height;
    ASSERT_EQ(screen.cursor_visible(), shown) << "frame " << i;
    if (shown) {
      ASSERT_EQ(screen.cursor(), *cursor) << "frame " << i;
    }
  }
  if (!colours) {
    EXPECT_FALSE(screen.saw_color_parameter());
  }
}

// Fixed seeds keep the test repeatable; each one starts with a new terminal and screen.
TEST(TerminalRandomFrames, ScreenEqualsBufferAfterEveryFlush) {
  for (uint32_t seed : {1u, 2u, 3u}) run_frames(seed, 200, true);
}

TEST(TerminalRandomFrames, FramesWithoutColoursWriteNoColourParameter) { run_frames(7, 200, false); }

}  // namespace
}  // namespace ovix::tui
