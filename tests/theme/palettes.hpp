#pragma once

// Sample ULMAR_PALETTE contents for the terminal-theme tests.

#include <array>
#include <cstdint>
#include <string>

namespace ovix::theme::test {

// Field order: foreground, background, focus, accent, surface, ANSI 0..15.
using PaletteFields = std::array<uint32_t, 21>;

// A dark palette whose bright colours all read well on the background.
inline constexpr PaletteFields kDarkFields{
    0xE0D8C8, 0x1C2024, 0x5FB3D0, 0x7A9CE0, 0x2A3138, 0x101010, 0xD05050, 0x60A060, 0xC8A040, 0x4070C0, 0xA060B0,
    0x40A0A0, 0xC0C0C0, 0x505860, 0xF07070, 0x80D080, 0xF0D060, 0x70A0F0, 0xD080E0, 0x60D0D0, 0xFFFFFF,
};

// A light palette whose bright colours are too pale to read, while the normal ones are fine;
// ANSI 8 and the other pale ones fail both of a pair.
inline constexpr PaletteFields kLightFields{
    0x303030, 0xF8F4EC, 0x2060A0, 0x2060A0, 0xE8E0D0, 0x000000, 0xA02020, 0x206020, 0x806000, 0x2040A0, 0x802080,
    0x206070, 0xC0C0C0, 0xB0B0B0, 0xF09090, 0xA0E0A0, 0xF0E080, 0x90B0F0, 0xE0A0E0, 0xA0E0E0, 0xFFFFFF,
};

// "1" and the fields as ":RRGGBB", upper case: the form ulmar writes.
std::string palette_value(const PaletteFields& fields);

// Sets an environment variable for the life of the guard and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

}  // namespace ovix::theme::test
