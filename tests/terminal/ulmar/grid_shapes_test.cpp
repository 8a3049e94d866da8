/*
 * Checks how a list of shapes becomes the escape sequence a terminal receives, and when that
 * sequence is sent at all. Encoding takes a state that outlives the call and holds the last frame
 * and terminal size; comparing against it decides between sending nothing, the new frame, or an
 * empty frame that clears the old shapes first. Tests therefore pass one state through several
 * calls, and the order of those calls matters. Bad input comes back as an error whose text is
 * compared. The last tests cover which themes paint shapes and which colour a role gives them.
 */
#include "terminal/ulmar/grid_shapes.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "terminal/ulmar/sequences.hpp"
#include "theme/palettes.hpp"
#include "theme/role_base.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::terminal::ulmar {
namespace {

using Sequences = std::vector<std::string>;

// Turns on this one capability; a default TerminalCapabilities has it off, which a test below
// relies on.
const TerminalCapabilities kShapes{.grid_shapes = true};
constexpr TerminalSize kSize{80, 24};

// Colour, radii and mode are fixed so that tests vary just the rectangle. The blue byte 0x0f shows
// that hex digits are padded: it has to be written as "0f".
GridShape shape(float x, float y, float w, float h) {
  return GridShape{.color = tui::Rgb{0x12, 0xab, 0x0f},
                   .x = x,
                   .y = y,
                   .width = w,
                   .height = h,
                   .radii = {0.8F, 0.8F, 0.25F, 0.25F},
                   .overlay = true};
}

std::string frame(const std::string& records) { return "\x1b]777;ulmar;1;shapes;" + records + "\x1b\\"; }

Sequences encode(GridShapeState& state, const std::vector<GridShape>& shapes, TerminalSize size = kSize) {
  auto out = encode_grid_shapes(state, kShapes, size, shapes);
  // The error text is read just when the check fails, so error() isn't called on a result that
  // holds a value. A failed encode then yields an empty list and the test goes on.
  EXPECT_TRUE(out.has_value()) << out.error().display();
  return out.value_or(Sequences{});
}

// Uses a new state each time, so no earlier frame affects the result, and returns "ok" on success
// so that valid and invalid shapes fit in one table.
std::string error_of(const std::vector<GridShape>& shapes) {
  GridShapeState state;
  auto out = encode_grid_shapes(state, kShapes, kSize, shapes);
  return out ? "ok" : out.error().display();
}

TEST(GridShapes, RecordsWriteNumbersWithAtMostThreeDecimals) {
  GridShapeState state;
  GridShape plain = shape(10.15F, 3.0F, 0.2F, 0.65F);
  // Covers the edges of number writing: negative zero loses its sign, and 1.0005F is stored
  // slightly below 1.0005, so it rounds to 1.000 and is written as 1. No colour becomes "fg".
  GridShape foreground{.color = std::nullopt,
                       .x = 0.0F,
                       .y = -0.0F,
                       .width = 1.0005F,
                       .height = 2.5F,
                       .radii = {1.0F, 0.0F, 0.0F, 0.7F},
                       .overlay = false};
  EXPECT_EQ(encode(state, {plain, foreground}),
            Sequences{frame("roundrect,x=10.15,y=3,w=0.2,h=0.65,r=0.8:0.8:0.25:0.25,color=#12ab0f,mode=overlay|"
                            "roundrect,x=0,y=0,w=1,h=2.5,r=1:0:0:0.7,color=fg,mode=replace")});
}

TEST(GridShapes, InvalidShapesNameTheirFault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Changes the third radius, so a check that looks at the first one alone would fail here.
  auto with_radius = [](float r) {
    GridShape s = shape(1, 1, 1, 1);
    s.radii[2] = r;
    return s;
  };
  // Fields are checked one by one before the rectangle as a whole. 65534.9 and 0.5 are each in
  // range, but their sum 65535.4 passes the limit of 65535, while 65534 + 1 just reaches it and is
  // accepted. A width of 0 passes the field check and fails as a rectangle. NaN needs its own rows
  // because it compares false with both bounds.
  struct Case {
    GridShape shape;
    std::string error;
  } cases[] = {
      {shape(nan, 0, 1, 1), "invalid grid shape: x must be finite and between 0 and 65535"},
      {shape(-0.5F, 0, 1, 1), "invalid grid shape: x must be finite and between 0 and 65535"},
      {shape(0, 65536, 1, 1), "invalid grid shape: y must be finite and between 0 and 65535"},
      {shape(0, 0, inf, 1), "invalid grid shape: width must be finite and between 0 and 65535"},
      {shape(nan, 0, 1, -1), "invalid grid shape: x must be finite and between 0 and 65535"},  // first field wins
      {shape(0, 0, 1, -1), "invalid grid shape: height must be finite and between 0 and 65535"},
      {shape(65534.9F, 0, 0.5F, 1), "invalid grid shape: rectangle must have positive in-range bounds"},
      {shape(0, 65000, 1, 600), "invalid grid shape: rectangle must have positive in-range bounds"},
      {shape(3, 3, 0, 1), "invalid grid shape: rectangle must have positive in-range bounds"},
      {shape(65534, 65534, 1, 1), "ok"},
      {with_radius(1.0F), "ok"},
      {with_radius(1.001F), "invalid grid shape: corner radii must be between 0 and 1"},
      {with_radius(-0.01F), "invalid grid shape: corner radii must be between 0 and 1"},
      {with_radius(nan), "invalid grid shape: corner radii must be between 0 and 1"},
  };
  // A valid shape goes first, so the check has to reach the second record, and one bad shape
  // rejects the whole frame.
  for (const auto& c : cases) EXPECT_EQ(error_of({shape(0, 0, 1, 1), c.shape}), c.error) << c.shape.x;
}

TEST(GridShapes, FrameLimits) {
  // All 256 shapes are equal: the encoder counts repeats and leaves merging them to its caller.
  std::vector<GridShape> many(256, shape(1, 1, 1, 1));
  EXPECT_EQ(error_of(many), "ok");
  many.push_back(shape(1, 1, 1, 1));
  GridShapeState state;
  auto out = encode_grid_shapes(state, kShapes, kSize, many);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error(), TerminalSequenceError{TerminalSequenceError::ShapeLimit{257}});
  EXPECT_EQ(out.error().display(), "grid shape frame has 257 records; maximum is 256");
}

TEST(GridShapes, FramesAreSentOnlyWhenShapesOrSizeChange) {
  GridShapeState state;
  const std::vector<GridShape> a = {shape(1, 1, 2, 1)};
  const std::vector<GridShape> b = {shape(2, 1, 2, 1)};
  const std::string frame_a = frame("roundrect,x=1,y=1,w=2,h=1,r=0.8:0.8:0.25:0.25,color=#12ab0f,mode=overlay");
  const std::string frame_b = frame("roundrect,x=2,y=1,w=2,h=1,r=0.8:0.8:0.25:0.25,color=#12ab0f,mode=overlay");

  // A new state has no size to compare with, so the first frame isn't treated as a resize and no
  // empty frame precedes it.
  EXPECT_EQ(encode(state, a), Sequences{frame_a});
  EXPECT_EQ(encode(state, a), Sequences{});  // unchanged at the same size
  EXPECT_EQ(encode(state, b), Sequences{frame_b});
  // A new size clears first and then sends the shapes again, although they are the same as before.
  EXPECT_EQ(encode(state, b, {100, 30}), (Sequences{empty_shape_frame(), frame_b}));
  EXPECT_EQ(encode(state, b, {100, 30}), Sequences{});
  // Resized to a frame without shapes: the empty frame once, not twice.
  EXPECT_EQ(encode(state, {}, {90, 30}), Sequences{empty_shape_frame()});
  EXPECT_EQ(encode(state, {}, {90, 30}), Sequences{});
  // Forgotten after a suspension: the same shapes go out again.
  EXPECT_EQ(encode(state, a, {90, 30}), Sequences{frame_a});
  // Drops the frame but keeps the size, so the shapes are sent again without a clearing frame in
  // front.
  state.last_frame.reset();
  EXPECT_EQ(encode(state, a, {90, 30}), Sequences{frame_a});
}

TEST(GridShapes, TheFirstFrameClearsEvenWithoutShapes) {
  GridShapeState state;
  // An unset last frame differs from a remembered empty one: the first call sends the empty frame,
  // and the second finds it recorded and stays silent.
  EXPECT_EQ(encode(state, {}), Sequences{empty_shape_frame()});
  EXPECT_EQ(encode(state, {}), Sequences{});
}

TEST(GridShapes, AFailedFrameWritesNothingAndClearsAgainNextTime) {
  GridShapeState state;
  const std::vector<GridShape> good = {shape(1, 1, 2, 1)};
  encode(state, good);
  // Combines a new size with a bad shape, to see what the state keeps when both happen in one
  // call.
  auto failed = encode_grid_shapes(state, kShapes, {100, 30}, std::vector<GridShape>{shape(-1, 0, 1, 1)});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(state.size, (TerminalSize{80, 24}));  // not recorded: the empty frame is still owed
  EXPECT_EQ(state.last_frame, std::nullopt);
  // The state still holds 80x24, so this call at 100x30 counts as a resize and starts with the
  // empty frame.
  EXPECT_EQ(encode(state, good, {100, 30}).front(), empty_shape_frame());
}

TEST(GridShapes, WithoutTheCapabilityNothingIsSentOrKept) {
  GridShapeState state;
  // Fills the state first; otherwise the final comparison with a default state would pass without
  // any reset.
  encode(state, {shape(1, 1, 2, 1)});
  auto out = encode_grid_shapes(state, TerminalCapabilities{}, kSize, std::vector<GridShape>{shape(1, 1, 2, 1)});
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->empty());
  EXPECT_EQ(state, GridShapeState{});
}

TEST(GridShapes, WhichThemesPaintShapes) {
  using theme::ColorDepth;
  const theme::Theme palette =
      theme::terminal_theme_from(ColorDepth::TrueColor, theme::test::palette_value(theme::test::kDarkFields));
  // Without this the next check could fail because the palette wasn't built, not because of the
  // rule under test.
  ASSERT_TRUE(palette.has_palette);
  EXPECT_TRUE(theme_paints_shapes(palette));
  EXPECT_FALSE(theme_paints_shapes(theme::terminal_theme(ColorDepth::TrueColor)));
  EXPECT_TRUE(theme_paints_shapes(*theme::parse_theme("everforest-dark-hard", ColorDepth::Ansi16)));
  EXPECT_FALSE(theme_paints_shapes(*theme::parse_theme("everforest-dark-hard", ColorDepth::NoColor)));
}

TEST(GridShapes, ShapeColorsAreTheRolesFullColors) {
  using theme::StyleRole;
  // Fitted to 16 colours on screen, the shapes still get the theme's own colours.
  const theme::Theme mocha = *theme::parse_theme("catppuccin-mocha", theme::ColorDepth::Ansi16);
  EXPECT_EQ(shape_color(mocha, StyleRole::KeyBadge), (tui::Rgb{0x94, 0xe2, 0xd5}));     // background first
  EXPECT_EQ(shape_color(mocha, StyleRole::ScrollThumb), (tui::Rgb{0x89, 0xb4, 0xfa}));  // else the foreground
  EXPECT_EQ(shape_color(mocha, StyleRole::Marked), std::nullopt);                       // else the terminal's

  const theme::Theme palette =
      theme::terminal_theme_from(theme::ColorDepth::TrueColor, theme::test::palette_value(theme::test::kDarkFields));
  // With a terminal palette, the colour comes from the palette's slot for the role. The inequality
  // below shows that it isn't the built-in base colour, which would otherwise go unnoticed.
  EXPECT_EQ(shape_color(palette, StyleRole::HintKeyFill), palette.palette[theme::PaletteSlot::HintKeyFill]);
  EXPECT_NE(shape_color(palette, StyleRole::HintKeyFill), theme::catppuccin_role_base(StyleRole::HintKeyFill).bg);
}

}  // namespace
}  // namespace ovix::terminal::ulmar
