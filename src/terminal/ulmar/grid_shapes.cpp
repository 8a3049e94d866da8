/*
 * Serialises a frame's shapes into one escape sequence and decides whether it needs sending. Each
 * shape is validated before it is appended, and the count and total size are checked too, so a bad
 * shape refuses the whole frame. The finished sequence is compared with the one kept in
 * GridShapeState, which the caller must pass again for every frame. The theme helpers settle
 * whether shapes are painted and in which colour.
 */
#include "terminal/ulmar/grid_shapes.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "terminal/osc.hpp"
#include "terminal/ulmar/sequences.hpp"
#include "theme/role_base.hpp"

namespace ovix::terminal::ulmar {

namespace {

constexpr float kMaxCoordinate = 65535.0F;
constexpr std::string_view kShapesPayload = "777;ulmar;1;shapes;";

using Error = TerminalSequenceError;

// Three decimals, then trailing zeros and a bare point dropped; a negative zero is written "0".
void append_number(std::string& out, float value) {
  // The format always yields a point, which stops the loop from eating whole digits: 100.000
  // becomes "100." and then "100", and 10.150 becomes "10.15".
  std::string text = fmt::format("{:.3f}", value);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  out += text;
}

// Negative zero passes, as it compares equal to 0; append_number then drops its sign.
bool in_range(float value, float high) { return std::isfinite(value) && value >= 0.0F && value <= high; }

std::expected<void, Error> validate(const GridShape& shape) {
  const std::array<std::pair<std::string_view, float>, 4> fields = {
      {{"x", shape.x}, {"y", shape.y}, {"width", shape.width}, {"height", shape.height}}};
  for (const auto& [name, value] : fields) {
    if (!in_range(value, kMaxCoordinate))
      return std::unexpected(
          Error{Error::InvalidShape{fmt::format("{} must be finite and between 0 and 65535", name)}});
  }
  // Fields valid alone can still overflow together: x 65000 with width 1000 ends at 66000.
  if (shape.x + shape.width > kMaxCoordinate || shape.y + shape.height > kMaxCoordinate || shape.width <= 0.0F ||
      shape.height <= 0.0F)
    return std::unexpected(Error{Error::InvalidShape{"rectangle must have positive in-range bounds"}});
  for (float radius : shape.radii) {
    if (!in_range(radius, 1.0F))
      return std::unexpected(Error{Error::InvalidShape{"corner radii must be between 0 and 1"}});
  }
  return {};
}

void append_record(std::string& out, const GridShape& shape) {
  out += "roundrect,x=";
  append_number(out, shape.x);
  out += ",y=";
  append_number(out, shape.y);
  out += ",w=";
  append_number(out, shape.width);
  out += ",h=";
  append_number(out, shape.height);
  out += ",r=";
  for (std::size_t i = 0; i < shape.radii.size(); ++i) {
    if (i > 0) out += ':';
    append_number(out, shape.radii[i]);
  }
  out += ",color=";
  // Two hex digits per channel keep the length fixed: (255, 128, 0) is written #ff8000.
  out += shape.color ? fmt::format("#{:02x}{:02x}{:02x}", shape.color->r, shape.color->g, shape.color->b) : "fg";
  out += shape.overlay ? ",mode=overlay" : ",mode=replace";
}

}  // namespace

bool theme_paints_shapes(const theme::Theme& theme) {
  return theme.has_palette || (theme.depth != theme::ColorDepth::NoColor && theme.id != theme::ThemeId::Terminal);
}

std::optional<tui::Rgb> shape_color(const theme::Theme& theme, theme::StyleRole role) {
  const theme::RoleBase base =
      theme.has_palette ? theme::palette_role_base(role, theme.palette) : theme::builtin_role_base(theme.id, role);
  return base.bg ? base.bg : base.fg;
}

std::expected<std::vector<std::string>, TerminalSequenceError> encode_grid_shapes(
    GridShapeState& state, const TerminalCapabilities& capabilities, TerminalSize size,
    std::span<const GridShape> shapes) {
  if (!capabilities.grid_shapes) {
    // Forgetting the last frame makes the next one go out in full if shapes are offered again.
    state = GridShapeState{};
    return std::vector<std::string>{};
  }
  std::vector<std::string> queued;
  if (state.size && *state.size != size) {
    queued.push_back(empty_shape_frame());
    // Without this, unchanged shapes would match the old frame below and not be sent again after
    // the clearing.
    state.last_frame.reset();
  }
  if (shapes.size() > kMaxShapeRecords) return std::unexpected(Error{Error::ShapeLimit{shapes.size()}});

  std::string records;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (auto valid = validate(shapes[i]); !valid) return std::unexpected(valid.error());
    if (i > 0) records += '|';
    append_record(records, shapes[i]);
  }
  // Counts the records and their separators, not the prefix or what osc adds.
  if (records.size() > kMaxShapePayloadBytes) return std::unexpected(Error{Error::PayloadLimit{records.size()}});

  std::string frame(kShapesPayload);
  frame += records;
  frame = osc(frame);
  // A match implies an unchanged size, since a resize has just reset last_frame, so the state
  // needs no update.
  if (frame == state.last_frame) return queued;
  // After a resize without shapes, the new frame can equal the empty one already queued; it is
  // then recorded but not sent twice.
  if (queued.empty() || queued.back() != frame) queued.push_back(frame);
  state.last_frame = std::move(frame);
  state.size = size;
  return queued;
}

}  // namespace ovix::terminal::ulmar
