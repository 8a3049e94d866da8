/*
 * Checks the values of a RawConfig and lays them over base settings in a fixed order: appearance,
 * input, preview, keymap, trust. resolve changes only its own copy and returns it when every step
 * has succeeded, so a refusal cannot leave settings half changed. The helpers report a refusal as
 * text, which resolve passes on as it is. With several bad values, the fixed order decides which
 * one is reported, not their order in the file.
 */
#include "config/resolve.hpp"

#include <fmt/format.h>

#include "config/display_text.hpp"

namespace ovix::config {

namespace {

// The depth a theme is drawn at for a colour mode: NoColor whenever nothing else can be shown,
// the detected depth for Auto, otherwise the depth the mode names.
theme::ColorDepth depth_for(ColorMode mode, theme::ColorDepth detected);

}  // namespace

using theme::ColorDepth;

namespace {

using Step = std::expected<void, std::string>;

Step fail(std::string message) { return std::unexpected(std::move(message)); }

Step resolve_appearance(Settings& settings, const RawAppearance& raw, ColorDepth detected) {
  // Without a `theme` key the current theme is still built again under its own name, because a new
  // colour mode may need it at another depth.
  const std::string theme_name = raw.theme ? *raw.theme : std::string(theme::theme_name(settings.theme.id));
  // Both keys set the same mode, so having both is refused even if they agree, and before either
  // value is checked.
  if (raw.color_mode && raw.true_color) {
    return fail("appearance.color-mode and appearance.true-color cannot both be configured");
  }
  ColorMode mode = settings.color_mode;
  if (raw.color_mode) {
    const auto named = color_mode_named(*raw.color_mode);
    if (!named) {
      return fail(fmt::format(
          "appearance.color-mode has invalid value {}; expected auto, true-color, ansi-256, ansi-16, or no-color",
          quoted_value(*raw.color_mode)));
    }
    mode = *named;
  } else if (raw.true_color) {
    const std::string& value = *raw.true_color;
    if (value == "auto") {
      mode = ColorMode::Auto;
    } else if (value == "always") {
      mode = ColorMode::TrueColor;
    } else if (value == "never") {
      // Capped below true colour, never above what the terminal can show.
      switch (detected) {
        case ColorDepth::TrueColor:
        case ColorDepth::Ansi256: mode = ColorMode::Ansi256; break;
        case ColorDepth::Ansi16: mode = ColorMode::Ansi16; break;
        case ColorDepth::NoColor: mode = ColorMode::NoColor; break;
      }
    } else {
      return fail(fmt::format("appearance.true-color has invalid value {}; expected auto, always, or never",
                              quoted_value(value)));
    }
  }
  // If the file names only a theme, `mode` is still the one from the base, so a repository's theme
  // is drawn in the user's colour mode.
  auto built = theme::parse_theme(theme_name, depth_for(mode, detected));
  if (!built) return fail("unknown theme " + quoted_value(theme_name));
  // Both fields are written after the last check, so the theme and the mode always change
  // together.
  settings.theme = *built;
  settings.color_mode = mode;
  return {};
}

// `named` is the lookup that turns a spelling into its enumerator; `key` and `expected` serve the
// message alone. An absent key leaves the field as it was.
template <class Enum>
Step set_named(Enum& field, const std::optional<std::string>& raw, std::optional<Enum> (*named)(std::string_view),
               std::string_view key, std::string_view expected) {
  if (!raw) return {};
  const auto value = named(*raw);
  if (!value) return fail(fmt::format("preview.{} has invalid value {}; expected {}", key, quoted_value(*raw), expected));
  field = *value;
  return {};
}

Step resolve_preview(PreviewPreferences& preview, const RawPreview& raw) {
  if (auto s = set_named(preview.layout, raw.layout, &preview_layout_named, "layout", "unified or intraline"); !s) {
    return s;
  }
  if (auto s = set_named(preview.scope, raw.scope, &preview_scope_named, "scope", "patch or whole-file"); !s) {
    return s;
  }
  if (auto s = set_named(preview.whitespace, raw.whitespace, &whitespace_mode_named, "whitespace",
                         "exact or ignore-all-space");
      !s) {
    return s;
  }
  // Needs no check, as reading the file already made sure it is a boolean.
  if (raw.word_wrap) preview.word_wrap = *raw.word_wrap;
  return {};
}

std::expected<TrustedRepositories, std::string> resolve_trust(const RawTrust& raw) {
  TrustedRepositories trusted;
  if (!raw.repositories) return trusted;
  for (const auto& entry : *raw.repositories) {
    // Kept exactly as written: membership is compared byte for byte with canonical paths.
    if (entry.empty() || entry.front() != '/') {
      return std::unexpected(
          fmt::format("trust.repositories entry {} must be an absolute canonical path", quoted_value(entry)));
    }
    trusted.insert(entry);
  }
  return trusted;
}

// A named mode may go beyond what was detected: TrueColor on a terminal detected as Ansi16 gives
// TrueColor. Only a detected NoColor overrides the mode.
ColorDepth depth_for(ColorMode mode, ColorDepth detected) {
  if (detected == ColorDepth::NoColor) return ColorDepth::NoColor;
  switch (mode) {
    case ColorMode::Auto: return detected;
    case ColorMode::TrueColor: return ColorDepth::TrueColor;
    case ColorMode::Ansi256: return ColorDepth::Ansi256;
    case ColorMode::Ansi16: return ColorDepth::Ansi16;
    case ColorMode::NoColor: break;
  }
  return ColorDepth::NoColor;
}

}  // namespace

std::expected<Resolved, std::string> resolve(Settings base, const RawConfig& raw, ColorDepth detected,
                                             ConfigOrigin origin) {
  // Presence alone counts, so even an empty `[preview]` table is refused, and before any other
  // value is looked at.
  if (origin == ConfigOrigin::Repository) {
    if (raw.trust) return std::unexpected("[trust] is allowed only in user configuration");
    if (raw.preview) return std::unexpected("[preview] is allowed only in user configuration");
  }
  Resolved out{std::move(base), {}};
  if (raw.appearance) {
    if (auto step = resolve_appearance(out.settings, *raw.appearance, detected); !step) {
      return std::unexpected(std::move(step.error()));
    }
  }
  if (raw.input) {
    if (raw.input->mouse_capture) out.settings.mouse_capture = *raw.input->mouse_capture;
    if (raw.input->seamless_pane_controls) out.settings.seamless_pane_controls = *raw.input->seamless_pane_controls;
  }
  if (raw.preview) {
    if (auto step = resolve_preview(out.settings.preview, *raw.preview); !step) {
      return std::unexpected(std::move(step.error()));
    }
  }
  if (raw.keymap) {
    // apply_keymap hands back a separate list, which replaces the bindings only once the whole
    // keymap was accepted.
    auto bindings = apply_keymap(out.settings.bindings, *raw.keymap);
    if (!bindings) return std::unexpected(std::move(bindings.error()));
    out.settings.bindings = std::move(*bindings);
  }
  if (raw.trust) {
    auto trusted = resolve_trust(*raw.trust);
    if (!trusted) return std::unexpected(std::move(trusted.error()));
    out.trusted = std::move(*trusted);
  }
  return out;
}

}  // namespace ovix::config
