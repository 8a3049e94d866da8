/*
 * Builds the escape sequence that hands a copied text to the terminal. The capability and the
 * limits on the text are checked first, then a fixed prefix and the Base64 form of the text make
 * up the payload, which osc turns into the finished sequence.
 */
#include "terminal/clipboard.hpp"

#include <cstdint>

#include "terminal/osc.hpp"

namespace ovix::terminal {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard Base64, padded with "=" to a multiple of four characters.
void append_base64(std::string& out, std::string_view bytes) {
  std::size_t i = 0;
  // Three bytes make 24 bits, cut into four 6-bit indexes: "Man" gives 19, 22, 5 and 46, so
  // "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                            std::uint32_t{static_cast<unsigned char>(bytes[i + 2])};
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // One or two bytes are left and the missing low bits stay zero: "M" becomes "TQ==" and "Ma"
  // becomes "TWE=".
  std::uint32_t n = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
  if (rest == 2) n |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
  out += kAlphabet[(n >> 18) & 63];
  out += kAlphabet[(n >> 12) & 63];
  out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
  out += '=';
}

}  // namespace

std::expected<std::optional<std::string>, TerminalSequenceError> encode_clipboard(
    const TerminalCapabilities& capabilities, std::string_view text) {
  if (!capabilities.clipboard) return std::nullopt;
  if (text.size() > kMaxClipboardBytes || text.find('\0') != std::string_view::npos)
    return std::unexpected(TerminalSequenceError{TerminalSequenceError::ClipboardLimit{text.size()}});
  std::string payload = "52;c;";
  // Rounds up to whole groups of three, so 4 bytes reserve 8 characters.
  payload.reserve(payload.size() + (text.size() + 2) / 3 * 4);
  append_base64(payload, text);
  return osc(payload);
}

}  // namespace ovix::terminal
