// Style lookups run for every styled span of every frame, with no cache of resolved styles.

#include <benchmark/benchmark.h>

#include "theme/downgrade.hpp"
#include "theme/role_style.hpp"
#include "theme/syntax.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::theme {
namespace {

// The two literals join into one string. The second opens with the colon that separates its first
// field from the last one above, so moving the break must keep exactly one colon there.
constexpr const char* kPalette =
    "1:E0D8C8:1C2024:5FB3D0:7A9CE0:2A3138:101010:D05050:60A060:C8A040:4070C0:A060B0:40A0A0:C0C0C0:505860:F07070"
    ":80D080:F0D060:70A0F0:D080E0:60D0D0:FFFFFF";

// Casting every index below kStyleRoleCount relies on the roles being numbered from 0 without
// gaps. An iteration is one pass over all of them, while the item count gives the rate per single
// lookup.
void all_roles(benchmark::State& state, const Theme& theme) {
  for (auto _ : state) {
    for (std::size_t r = 0; r < kStyleRoleCount; ++r) {
      benchmark::DoNotOptimize(role_style(theme, static_cast<StyleRole>(r)));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kStyleRoleCount));
}

void BM_RoleStyleEverforest256(benchmark::State& state) {
  all_roles(state, Theme{false, Palette{}, ColorDepth::Ansi256, ThemeId::EverforestLightMedium});
}
BENCHMARK(BM_RoleStyleEverforest256);

void BM_RoleStyleTerminalPalette(benchmark::State& state) {
  // The theme is built as an argument, before the loop starts, so this times lookups only;
  // BM_BuildTerminalTheme times the building.
  all_roles(state, terminal_theme_from(ColorDepth::TrueColor, kPalette));
}
BENCHMARK(BM_RoleStyleTerminalPalette);

void BM_DowngradeAnsi256(benchmark::State& state) {
  uint32_t v = 0x123456;
  for (auto _ : state) {
    // Unsigned arithmetic wraps, and the low 24 bits used as the colour run through all 2^24
    // values before repeating. The fixed seed gives each run the same sequence.
    v = v * 1664525u + 1013904223u;
    benchmark::DoNotOptimize(downgrade_color(
        tui::Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)},
        ColorDepth::Ansi256));
  }
}
BENCHMARK(BM_DowngradeAnsi256);

void BM_SyntaxCaptureStyle(benchmark::State& state) {
  const Theme theme{false, Palette{}, ColorDepth::TrueColor, ThemeId::CatppuccinMocha};
  const char* captures[] = {"keyword.control", "string.special.key", "variable.builtin", "markup.heading.marker.1"};
  for (auto _ : state) {
    // The reported time covers four lookups, with names of two to four dotted parts.
    for (const char* c : captures) benchmark::DoNotOptimize(syntax_capture_style(theme, c));
  }
}
BENCHMARK(BM_SyntaxCaptureStyle);

void BM_BuildTerminalTheme(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(terminal_theme_from(ColorDepth::TrueColor, kPalette));
}
BENCHMARK(BM_BuildTerminalTheme);

}  // namespace
}  // namespace ovix::theme
