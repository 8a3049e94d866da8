/*
 * Holds the everforest palettes and assembles a full colour set for one theme id. The id selects
 * one of six background rows and, by its position, one of two foreground sets. The two halves are
 * then joined into a single EverforestColors, returned by value. The table order, the ThemeId
 * order and the field order must all agree.
 */
#include "theme/everforest.hpp"

#include <array>
#include <cstddef>

#include "theme/rgb_hex.hpp"

namespace ovix::theme {
namespace {

// The rows below are filled by position, so this field order fixes what each hex value means. In
// the light rows raised2 equals base_dim.
struct Backgrounds {
  tui::Rgb base_dim, base, raised1, raised2, raised4, raised5, selection_tint, blue_tint, green_tint, red_tint,
      purple_tint, yellow_tint;
};

struct Foregrounds {
  tui::Rgb text, grey_faint, grey_mid, grey_strong, red, orange, yellow, green, aqua, blue, purple, badge_green,
      badge_red, status_fill;
};

// Indexed by ThemeId 0..5: dark hard, medium, soft, light hard, medium, soft.
constexpr std::array<Backgrounds, 6> kBackgrounds{{
    {hex(0x1e2326), hex(0x272e33), hex(0x2e383c), hex(0x374145), hex(0x495156), hex(0x4f5b58), hex(0x4c3743),
     hex(0x384b55), hex(0x3c4841), hex(0x493b40), hex(0x463f48), hex(0x45443c)},
    {hex(0x232a2e), hex(0x2d353b), hex(0x343f44), hex(0x3d484d), hex(0x4f585e), hex(0x56635f), hex(0x543a48),
     hex(0x3a515d), hex(0x425047), hex(0x514045), hex(0x4a444e), hex(0x4d4c43)},
    {hex(0x293136), hex(0x333c43), hex(0x3a464c), hex(0x434f55), hex(0x555f66), hex(0x5d6b66), hex(0x5c3f4f),
     hex(0x3f5865), hex(0x48584e), hex(0x59464c), hex(0x4e4953), hex(0x55544a)},
    {hex(0xf2efdf), hex(0xfffbef), hex(0xf8f5e4), hex(0xf2efdf), hex(0xe8e5d5), hex(0xbec5b2), hex(0xf0f2d4),
     hex(0xecf5ed), hex(0xf3f5d9), hex(0xffe7de), hex(0xfceced), hex(0xfef2d5)},
    {hex(0xefebd4), hex(0xfdf6e3), hex(0xf4f0d9), hex(0xefebd4), hex(0xe0dcc7), hex(0xbdc3af), hex(0xeaedc8),
     hex(0xe9f0e9), hex(0xf0f1d2), hex(0xfde3da), hex(0xfae8e2), hex(0xfaedcd)},
    {hex(0xe5dfc5), hex(0xf3ead3), hex(0xeae4ca), hex(0xe5dfc5), hex(0xd8d3ba), hex(0xb9c0ab), hex(0xe1e4bd),
     hex(0xe1e7dd), hex(0xe5e6c5), hex(0xfadbd0), hex(0xf1ddd4), hex(0xf1e4c5)},
}};

// Here the badge colours repeat green and red, and status_fill repeats text. The light set gives
// all three values of their own, so they need separate fields.
constexpr Foregrounds kDark{hex(0xd3c6aa), hex(0x7a8478), hex(0x859289), hex(0x9da9a0), hex(0xe67e80),
                            hex(0xe69875), hex(0xdbbc7f), hex(0xa7c080), hex(0x83c092), hex(0x7fbbb3),
                            hex(0xd699b6), hex(0xa7c080), hex(0xe67e80), hex(0xd3c6aa)};
constexpr Foregrounds kLight{hex(0x5c6a72), hex(0xa6b0a0), hex(0x939f91), hex(0x829181), hex(0xf85552),
                             hex(0xf57d26), hex(0xdfa000), hex(0x8da101), hex(0x35a77c), hex(0x3a94c5),
                             hex(0xdf69ba), hex(0x93b259), hex(0xe66868), hex(0x708089)};

// One dark and one light row are checked against their ids, at indexes 1 and 4, so renumbering
// either theme stops the build.
static_assert(kBackgrounds[static_cast<std::size_t>(ThemeId::EverforestDarkMedium)].base == hex(0x2d353b));
static_assert(kBackgrounds[static_cast<std::size_t>(ThemeId::EverforestLightMedium)].base == hex(0xfdf6e3));

}  // namespace

std::optional<EverforestColors> everforest_colors(ThemeId id) {
  const auto i = static_cast<std::size_t>(id);
  // Ids past the six rows belong to other themes; builtin_role_base relies on this nullopt to
  // choose catppuccin.
  if (i >= kBackgrounds.size()) return std::nullopt;
  const Backgrounds& b = kBackgrounds[i];
  // Indexes 3 to 5 are the light variants, so this comparison holds only while they follow the
  // dark ones.
  const Foregrounds& f = i >= static_cast<std::size_t>(ThemeId::EverforestLightHard) ? kLight : kDark;
  // Filled by position: twelve backgrounds, then fourteen foregrounds. All have the same type, so
  // two swapped entries would compile and silently exchange colours.
  return EverforestColors{
      b.base_dim,  b.base,       b.raised1,  b.raised2,      b.raised4,     b.raised5,   b.selection_tint,
      b.blue_tint, b.green_tint, b.red_tint, b.purple_tint,  b.yellow_tint, f.text,      f.grey_faint,
      f.grey_mid,  f.grey_strong, f.red,     f.orange,       f.yellow,      f.green,     f.aqua,
      f.blue,      f.purple,     f.badge_green, f.badge_red, f.status_fill,
  };
}

}  // namespace ovix::theme
