/*
 * Checks the exact bytes a terminal writes when frames are drawn one after another. The terminal
 * owns an in-memory backend; the fixture takes the bytes each draw leaves there and replays them
 * on a virtual screen, which must then match the terminal's last frame. Tests can so pin a whole
 * escape sequence while the replay proves that it has the right effect. Terminal, backend and
 * screen keep their state between the frames of a test, so what a frame is expected to write
 * depends on the frames before it.
 */
#include "tui/terminal.hpp"

#include <gtest/gtest.h>
#include <unistr.h>

#include <cerrno>
#include <memory>
#include <string>

#include "support/styles.hpp"
#include "support/virtual_screen.hpp"
#include "tui/memory_backend.hpp"

namespace ovix::tui {
namespace {

// A terminal on an in-memory backend with a virtual screen replaying everything written to it.
class TerminalFixture : public ::testing::Test {
 protected:
  TerminalFixture() {
    auto backend = std::make_unique<MemoryBackend>(Size{20, 5});
    // Taken before the move: the terminal owns the backend from then on, and this pointer is valid
    // as long as the terminal lives.
    memory = backend.get();
    terminal = std::make_unique<Terminal>(std::move(backend));
  }

  // Draws a frame, replays its bytes on the screen and returns them.
  std::string frame(const std::function<void(Frame&)>& render) {
    auto drawn = terminal->draw(render);
    EXPECT_TRUE(drawn.has_value());
    // Taking the output also drains it, so the next call sees the bytes of its own frame and can
    // expect an empty string.
    std::string out = memory->take_output();
    screen.feed(out);
    EXPECT_EQ(screen.compare(terminal->last_frame()), "");
    // GoogleTest evaluates the streamed message on failure alone, so front() is not reached while
    // the list is empty.
    EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
    return out;
  }

  void resize(uint16_t w, uint16_t h) {
    // The backend and the screen must change together, or the replay compares frames of different
    // sizes. The terminal is not told; it has to notice the new size at its next draw.
    memory->set_size(Size{w, h});
    screen.resize(w, h);
  }

  MemoryBackend* memory = nullptr;
  std::unique_ptr<Terminal> terminal;
  // Must start at the size given to the backend in the constructor.
  test::VirtualScreen screen{20, 5};
};

TEST_F(TerminalFixture, WritesOnlyWhatChanged) {
  auto text = [](Frame& f) { f.buffer().set_string(0, 2, "hello world", Style{}); };
  std::string first = frame(text);
  // rfind with position 0 can match at the start only, which makes it a prefix test.
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);  // the first frame repaints
  EXPECT_EQ(screen.row_text(2), "hello world         ");

  // Counted as well, because an empty write would leave the output just as empty as no write.
  const auto writes = memory->write_count();
  EXPECT_EQ(frame(text), "");
  EXPECT_EQ(memory->write_count(), writes);  // an unchanged frame writes nothing at all

  // A frame starts from blank cells, so the text is drawn again before the underscore replaces its
  // space. Cell (5, 2) counts from zero and the escape sequence from one: row 3, column 6.
  EXPECT_EQ(frame([&](Frame& f) {
              text(f);
              f.buffer().set_string(5, 2, "_", Style{});
            }),
            "\x1b[3;6H_");
  // Adjacent changes share one move; a gap needs a new one.
  EXPECT_EQ(frame([](Frame& f) { f.buffer().set_string(0, 2, "HELlo_wOrld", Style{}); }), "\x1b[3;1HHEL\x1b[3;8HO");
}

TEST_F(TerminalFixture, SizeChangeAndExplicitClearRepaintEverything) {
  auto text = [](Frame& f) {
    f.buffer().set_string(0, 0, "top", Style{});
    // Follows the height of the frame: row 4 of 5 at first, row 7 of 8 after the resize.
    f.buffer().set_string(0, f.area().height - 1, "bottom", test::bg(Color::basic(4)));
  };
  frame(text);
  resize(30, 8);
  std::string out = frame(text);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("top"), std::string::npos);
  EXPECT_EQ(screen.row_text(7), "bottom                        ");

  // An explicit clear erases the screen at once; the next frame is written in full.
  ASSERT_TRUE(terminal->clear().has_value());
  const std::string erase = memory->take_output();
  EXPECT_EQ(erase, "\x1b[0m\x1b[2J");
  // These bytes come from clear() and not from a draw, so the test replays them itself to keep the
  // screen in step.
  screen.feed(erase);
  EXPECT_EQ(screen.row_text(0), std::string(30, ' '));
  out = frame(text);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("top"), std::string::npos);
  // The repaint is done, so comparing with the previous frame works again and nothing is left to
  // write.
  EXPECT_EQ(frame(text), "");
}

// Basic colours 0 to 7 are sent as 30 or 40 plus the number, and 8 to 15 as 90 or 100 plus the
// number less 8: foreground 12 gives 94, background 15 gives 107. Indexed colours keep the 38;5
// form even for small numbers. One sequence carries the whole style, modifiers before colours.
TEST_F(TerminalFixture, ColoursAndModifiersAsSgr) {
  struct Case {
    Style style;
    const char* sgr;
  } cases[] = {
      {test::fg(Color::indexed(14)), "\x1b[38;5;14m"},
      {test::fg(Color::indexed(3)), "\x1b[38;5;3m"},
      {test::fg(Color::basic(12)), "\x1b[94m"},
      {test::fg(Color::basic(1)), "\x1b[31m"},
      {test::bg(Color::basic(2)), "\x1b[42m"},
      {test::bg(Color::basic(15)), "\x1b[107m"},
      {test::bg(Color::rgb_color(45, 53, 59)), "\x1b[48;2;45;53;59m"},
      {test::fg(Color::rgb_color(255, 0, 7)), "\x1b[38;2;255;0;7m"},
      {test::adds(Modifier::Bold | Modifier::Dim | Modifier::Italic | Modifier::Underlined | Modifier::Reversed),
       "\x1b[1;2;3;4;7m"},
      {test::adds(Modifier::Bold).patch(test::fg(Color::indexed(14))).patch(test::bg(Color::basic(0))),
       "\x1b[1;38;5;14;40m"},
  };
  for (const auto& c : cases) {
    // Clearing before each case makes its frame a full repaint, so the same prefix and ending
    // surround the sequence under test.
    ASSERT_TRUE(terminal->clear().has_value());
    screen.feed(memory->take_output());
    std::string out = frame([&](Frame& f) { f.buffer().set_string(0, 0, "x", c.style); });
    // The message skips the first character, the escape, so a failure prints the sequence as
    // readable text.
    EXPECT_EQ(out, std::string("\x1b[0m\x1b[2J\x1b[1;1H") + c.sgr + "x\x1b[0m\x1b[?25l") << c.sgr + 1;
  }
}

TEST_F(TerminalFixture, SgrOnlyOnChangeAndNoColourParametersWithoutColours) {
  std::string out = frame([](Frame& f) {
    f.buffer().set_string(0, 0, "aaaa", test::adds(Modifier::Bold));
    f.buffer().set_string(4, 0, "bbbb", test::adds(Modifier::Bold | Modifier::Underlined));
    f.buffer().set_string(8, 0, "cc", Style{});
  });
  // Adding underline to bold sends just the 4; dropping both goes through a reset.
  EXPECT_NE(out.find("\x1b[1maaaa\x1b[4mbbbb\x1b[0mcc"), std::string::npos) << out;
  frame([](Frame& f) {
    f.buffer().set_string(0, 0, "aaaa", test::adds(Modifier::Reversed));
    f.buffer().set_string(0, 1, "plain", Style{});
  });
  // Has to come before the next frame, which does send a colour.
  EXPECT_FALSE(screen.saw_color_parameter());
  // Leaving a colour for the default goes through a reset, never through 39 or 49.
  frame([](Frame& f) { f.buffer().set_string(0, 0, "x", test::fg(Color::basic(1))); });
  out = frame([](Frame& f) { f.buffer().set_string(0, 0, "x", Style{}); });
  // The symbol is the same, so the style alone makes the cell count as changed. No reset shows up
  // here because a frame that ends in a styled cell already closes with one.
  EXPECT_EQ(out, "\x1b[1;1Hx");
}

TEST_F(TerminalFixture, PlacesOrHidesTheCursor) {
  std::string out = frame([](Frame& f) { f.set_cursor(3, 1); });
  // The cursor goes last, since writing cells would move it away again. Cell (3, 1) becomes row 2,
  // column 4.
  EXPECT_TRUE(out.ends_with("\x1b[2;4H\x1b[?25h")) << out;
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor(), (Position{3, 1}));
  EXPECT_EQ(frame([](Frame& f) { f.set_cursor(3, 1); }), "");
  // Writing a cell moves the terminal's cursor, so it is placed again.
  out = frame([](Frame& f) {
    f.buffer().set_string(0, 0, "x", Style{});
    f.set_cursor(3, 1);
  });
  // The cursor is already visible, so it is moved without being shown again.
  EXPECT_EQ(out, "\x1b[1;1Hx\x1b[2;4H");
  // A frame that sets no cursor hides it, and the x of the frame before is overwritten with a
  // blank.
  EXPECT_EQ(frame([](Frame&) {}), "\x1b[1;1H \x1b[?25l");
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_EQ(frame([](Frame& f) { f.set_cursor(20, 0); }), "");  // outside the area: stays hidden
}

TEST_F(TerminalFixture, UntrustedTextReachesTheScreenOnlyAsText) {
  std::string out = frame([](Frame& f) {
    // The literal is split because the b would otherwise be read as a further hex digit of the
    // escape.
    f.buffer().set_string(0, 0, "a\x1b]0;x\x07" "b", Style{});
    f.buffer().set_string(0, 1, "\x9b" "2J\xc2\x9b" "31m\r\n\t|", test::fg(Color::basic(3)));
  });
  // u8_check returns null when the whole input is valid UTF-8.
  EXPECT_EQ(u8_check(reinterpret_cast<const uint8_t*>(out.data()), out.size()), nullptr);
  EXPECT_EQ(screen.row_text(0), "a\uFFFD]0;x\uFFFDb            ");
  EXPECT_EQ(screen.row_text(1), "\uFFFD2J\uFFFD31m\uFFFD |          ");
  // The screen accepted nothing but the writer's own sequences (checked by the fixture).
}

// The checks are those in frame(): after each step the replayed screen must equal the frame. The
// second frame shifts the wide characters by one column, so each new one covers halves of old
// cells. The last two put a wide character in the final two columns, then change the cell right
// before it.
TEST_F(TerminalFixture, WideClustersAcrossFrames) {
  frame([](Frame& f) { f.buffer().set_string(0, 0, "日本語xy", Style{}); });
  frame([](Frame& f) { f.buffer().set_string(1, 0, "日本語", Style{}); });
  frame([](Frame& f) {
    f.buffer().set_string(0, 0, "ab", Style{});
    f.buffer().set_string(18, 0, "日", Style{});
  });
  frame([](Frame& f) { f.buffer().set_string(17, 0, "x日", Style{}); });
}

// Clusters longer than a cell keeps in place (an accented letter with many marks, an emoji
// family) go out whole, change as any other, and an unchanged one is not written again.
TEST_F(TerminalFixture, LongClustersAcrossFrames) {
  const std::string marks = "e\u0301\u0301\u0301\u0301\u0301\u0301\u0301";  // 15 bytes
  const std::string more = "\u00e9\u0301\u0301\u0301\u0301\u0301\u0301\u0301";  // 16 bytes
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
  const std::string first = frame([&](Frame& f) { f.buffer().set_string(0, 0, marks + more + family + "z", Style{}); });
  EXPECT_NE(first.find(marks + more + family + "z"), std::string::npos);
  // The two accented letters take one column each and the family two, so the last letter is in
  // column 5.
  EXPECT_EQ(frame([&](Frame& f) { f.buffer().set_string(0, 0, marks + more + family + "y", Style{}); }),
            "\x1b[1;5Hy");
  // Swapping the first two clusters leaves the family and the y where they were, so neither is
  // sent.
  EXPECT_EQ(frame([&](Frame& f) { f.buffer().set_string(0, 0, more + marks + family + "y", Style{}); }),
            "\x1b[1;1H" + more + marks);
  frame([&](Frame& f) { f.buffer().set_string(1, 0, family, Style{}); });
}

TEST_F(TerminalFixture, AfterAFailedWriteTheNextFrameRepaints) {
  auto text = [](Frame& f) { f.buffer().set_string(0, 0, "abc", Style{}); };
  frame(text);
  memory->fail_next_write(platform::IoError::os("write to terminal", EIO));
  auto failed = terminal->draw([](Frame& f) { f.buffer().set_string(0, 0, "xyz", Style{}); });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().os_code, EIO);
  // The text equals the last frame that got through, so a plain comparison would write nothing.
  // After a failure the screen's content is unknown, hence the full repaint.
  std::string out = frame(text);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);

  // A clear that cannot be written reports it, and the next frame still repaints.
  memory->fail_next_write(platform::IoError::os("write to terminal", EIO));
  auto cleared = terminal->clear();
  ASSERT_FALSE(cleared.has_value());
  EXPECT_EQ(cleared.error().os_code, EIO);
  out = frame(text);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
}

// A terminal of any size gets a frame of at most kMaxFrameSide cells each way, drawn in its
// top-left corner.
TEST(Terminal, FramesAreBoundedWhateverTheTerminalSays) {
  struct Case {
    Size reported;
    Size drawn;
  } cases[] = {
      {{0, 0}, {0, 0}},       {{1, 1}, {1, 1}},       {{1000, 999}, {1000, 999}},
      {{1001, 5}, {1000, 5}}, {{7, 4000}, {7, 1000}}, {{65535, 65535}, {1000, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.reported.width) + "x" + std::to_string(c.reported.height));
    EXPECT_EQ(bounded_frame_size(c.reported), c.drawn);
    auto backend = std::make_unique<MemoryBackend>(c.reported);
    MemoryBackend* memory = backend.get();
    Terminal t(std::move(backend));
    // Differs from each expected area, so the comparison below also proves that the callback ran,
    // even for a terminal of size 0 x 0.
    Rect seen{9, 9, 9, 9};
    auto drawn = t.draw([&](Frame& f) {
      seen = f.area();
      f.buffer().set_string(0, 0, "x", Style{});
    });
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(seen, (Rect{0, 0, c.drawn.width, c.drawn.height}));
    EXPECT_EQ(t.last_frame().area(), seen);
    const std::string out = memory->take_output();
    // An empty frame has no cell to hold the x.
    if (c.drawn.width > 0 && c.drawn.height > 0) {
      EXPECT_NE(out.find('x'), std::string::npos);
    }
    // Nothing is written past the bound.
    EXPECT_EQ(out.find("\x1b[1001;"), std::string::npos);
  }
}

TEST(Terminal, SizeErrorsAreReturned) {
  class NoSize final : public Backend {
   public:
    std::expected<Size, platform::IoError> size() override {
      return std::unexpected(platform::IoError::os("query terminal size", ENOTTY));
    }
    // Writing succeeds, so the error the test sees can come from size() alone.
    std::expected<void, platform::IoError> write(std::string_view) override { return {}; }
  };
  Terminal t(std::make_unique<NoSize>());
  bool drawn = false;
  auto r = t.draw([&](Frame&) { drawn = true; });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().os_code, ENOTTY);
  // The size is needed before a frame can exist, so the callback must not run when it fails.
  EXPECT_FALSE(drawn);
}

}  // namespace
}  // namespace ovix::tui
