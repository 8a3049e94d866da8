/*
 * Mixes colours and measures contrast by first undoing the sRGB curve, since light adds up
 * linearly but the stored bytes do not. The guards compare a text colour with its background and
 * fall back to the best of four candidates when it is too faint.
 */
#include "theme/contrast.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "theme/rgb_hex.hpp"

namespace ovix::theme {
namespace {

double to_linear(uint8_t channel) {
  const double s = channel / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

uint8_t to_srgb_byte(double linear) {
  // A negative input takes the straight branch, so pow never sees a negative base.
  const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  // std::round rounds halves away from zero; the clamp also keeps a NaN from a wild `t` in range.
  const double scaled = std::round(s * 255.0);
  // Written as a negation so that NaN, which fails every comparison, also returns 0; casting it to
  // a byte would be undefined.
  if (!(scaled >= 0.0)) return 0;
  return static_cast<uint8_t>(std::min(scaled, 255.0));
}

uint8_t mix_channel(uint8_t a, uint8_t b, double t) {
  // Halfway between black and white is 0.5 in linear light, which encodes to byte 188 rather than
  // 128.
  return to_srgb_byte(to_linear(b) * t + to_linear(a) * (1.0 - t));
}

}  // namespace

tui::Rgb mix_linear_srgb(tui::Rgb a, tui::Rgb b, double t) {
  return tui::Rgb{mix_channel(a.r, b.r, t), mix_channel(a.g, b.g, t), mix_channel(a.b, b.b, t)};
}

namespace {

// WCAG 2 relative luminance, 0 (black) to 1 (white).
double relative_luminance(tui::Rgb c) {
  return 0.2126 * to_linear(c.r) + 0.7152 * to_linear(c.g) + 0.0722 * to_linear(c.b);
}

}  // namespace

double contrast_ratio(tui::Rgb a, tui::Rgb b) {
  const double la = relative_luminance(a);
  const double lb = relative_luminance(b);
  // White on black gives 1.05 / 0.05 = 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

tui::Rgb highest_contrast(tui::Rgb background, tui::Rgb fallback1, tui::Rgb fallback2) {
  // Black or white reaches at least about 4.58 on any background, so the winner always meets the
  // 4.5 minimum even if both fallbacks fail.
  const std::array candidates{fallback1, fallback2, kBlack, kWhite};
  tui::Rgb best = candidates[0];
  // Below any possible ratio, so the first candidate is always taken.
  double best_ratio = -1.0;
  for (const tui::Rgb c : candidates) {
    const double ratio = contrast_ratio(c, background);
    if (ratio >= best_ratio) {  // >=: the later candidate wins a tie
      best = c;
      best_ratio = ratio;
    }
  }
  return best;
}

tui::Rgb ensure_contrast(tui::Rgb colour, tui::Rgb background, tui::Rgb fallback1, tui::Rgb fallback2) {
  if (meets_text_contrast(contrast_ratio(colour, background))) return colour;
  return highest_contrast(background, fallback1, fallback2);
}

tui::Rgb ensure_contrast_pair(tui::Rgb preferred, tui::Rgb second, tui::Rgb background, tui::Rgb fallback1,
                              tui::Rgb fallback2) {
  if (meets_text_contrast(contrast_ratio(preferred, background))) return preferred;
  if (meets_text_contrast(contrast_ratio(second, background))) return second;
  return highest_contrast(background, fallback1, fallback2);
}

}  // namespace ovix::theme
