#pragma once

// Colour arithmetic in linear light: mixing, WCAG contrast and the guards that swap an
// unreadable text colour for a readable one. All in double precision, all pure.

#include "tui/style.hpp"

namespace ovix::theme {

// The contrast a guarded text colour must reach against its background.
inline constexpr double kMinTextContrast = 4.5;

// Whether text at this contrast ratio is readable enough to keep; exactly 4.5 is.
constexpr bool meets_text_contrast(double ratio) { return ratio >= kMinTextContrast; }

// The colour the fraction `t` of the way from `a` to `b`, mixed per channel in linear light and
// rounded (halves away from zero) back to sRGB bytes.
tui::Rgb mix_linear_srgb(tui::Rgb a, tui::Rgb b, double t);

// WCAG 2 contrast ratio, 1 to 21; symmetric.
double contrast_ratio(tui::Rgb a, tui::Rgb b);

// Of fallback1, fallback2, black and white, in that order, the one with the highest contrast
// against `background`; a later candidate wins a tie.
tui::Rgb highest_contrast(tui::Rgb background, tui::Rgb fallback1, tui::Rgb fallback2);

// `colour` when it reaches the text contrast against `background`, else `highest_contrast`.
tui::Rgb ensure_contrast(tui::Rgb colour, tui::Rgb background, tui::Rgb fallback1, tui::Rgb fallback2);

// `preferred`, else `second`, whichever first reaches the text contrast against `background`;
// else `highest_contrast`.
tui::Rgb ensure_contrast_pair(tui::Rgb preferred, tui::Rgb second, tui::Rgb background, tui::Rgb fallback1,
                              tui::Rgb fallback2);

}  // namespace ovix::theme
