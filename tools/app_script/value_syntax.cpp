/*
 * Writes and reads the one-line notation. Reading is recursive descent: parse_line gives the line
 * to a Parser, whose element method calls itself for nested arguments and builds a tree of Value,
 * or stops at the first error. quote_text and Parser::text are a pair, so an escape written by one
 * must be understood by the other. Both directions share platform::decode_utf8, which moves the
 * position it is given.
 */
#include "app_script/value_syntax.hpp"

#include <fmt/format.h>

#include <optional>

#include "platform/utf8.hpp"

namespace ovix::app::syntax {

namespace {

// Code points that would break a line or stay invisible in a terminal or a log.
bool breaks_line(char32_t c) { return (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029; }

// Pads to two digits because Parser::text reads exactly two: byte 5 becomes `\x05`.
void escape_byte(std::string& out, unsigned char byte) { out += fmt::format("\\x{:02x}", byte); }

// Anything but these delimiters belongs to a word, so `stash@{0}` and bytes outside ASCII need no
// quoting.
bool is_word_char(char c) {
  return c != '(' && c != ')' && c != ',' && c != '"' && c != '\'' && c != ' ' && c != '\t' && c != '\n' &&
         c != '\r';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  // Keeps only a view, so the line must outlive the parser.
  explicit Parser(std::string_view line) : line_(line) {}

  // Only blanks may follow the element: `A(1) b` fails at column 6.
  std::expected<Value, std::string> whole() {
    auto value = element();
    if (!value) return value;
    skip_blanks();
    if (pos_ != line_.size()) return fail("end of line");
    return value;
  }

 private:
  // Columns start at one and count bytes, not characters.
  std::unexpected<std::string> fail(std::string_view expected) const {
    if (pos_ >= line_.size()) return std::unexpected(fmt::format("expected {} at end of line", expected));
    return std::unexpected(fmt::format("expected {} at column {}", expected, pos_ + 1));
  }

  void skip_blanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }

  // Reads one element from pos_ and leaves pos_ just past it. Errors from nested arguments are
  // passed up unchanged.
  std::expected<Value, std::string> element() {
    skip_blanks();
    if (pos_ >= line_.size()) return fail("a value");
    if (line_[pos_] == '"') return text();
    if (line_[pos_] == '\'') return quoted_character();
    const std::size_t start = pos_;
    while (pos_ < line_.size() && is_word_char(line_[pos_])) ++pos_;
    // A delimiter stands where a value should start, as in `A(1,)`, which fails at column 5.
    if (pos_ == start) return fail("a value");
    Value value{Value::Kind::Word, std::string(line_.substr(start, pos_ - start)), 0, {}, false};
    // The parenthesis must touch the word: in `A (1)` the element ends after `A`, and whole then
    // fails at column 3.
    if (pos_ < line_.size() && line_[pos_] == '(') {
      ++pos_;
      value.kind = Value::Kind::Call;
      value.has_parentheses = true;
      skip_blanks();
      if (pos_ < line_.size() && line_[pos_] == ')') {
        ++pos_;
        return value;
      }
      for (;;) {
        auto arg = element();
        if (!arg) return arg;
        value.args.push_back(std::move(*arg));
        skip_blanks();
        if (pos_ < line_.size() && line_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (pos_ < line_.size() && line_[pos_] == ')') {
          ++pos_;
          return value;
        }
        return fail("',' or ')'");
      }
    }
    return value;
  }

  std::expected<Value, std::string> text() {
    ++pos_;  // opening quote
    Value value{Value::Kind::Text, {}, 0, {}, false};
    while (pos_ < line_.size()) {
      const char c = line_[pos_];
      if (c == '"') {
        ++pos_;
        return value;
      }
      if (c != '\\') {
        value.text += c;
        ++pos_;
        continue;
      }
      // A lone backslash at the end of the line is reported as a missing closing quote, not as a
      // bad escape.
      if (pos_ + 1 >= line_.size()) break;
      const char e = line_[pos_ + 1];
      if (e == '"' || e == '\\') {
        value.text += e;
        pos_ += 2;
      } else if (e == 't') {
        value.text += '\t';
        pos_ += 2;
      } else if (e == 'n') {
        value.text += '\n';
        pos_ += 2;
      } else if (e == 'x' && pos_ + 3 < line_.size() && hex_digit(line_[pos_ + 2]) >= 0 &&
                 hex_digit(line_[pos_ + 3]) >= 0) {
        // For `\x41` this is 4 * 16 + 1 = 65, the byte `A`. The value is a raw byte, so the text
        // need not be valid UTF-8.
        value.text += static_cast<char>(hex_digit(line_[pos_ + 2]) * 16 + hex_digit(line_[pos_ + 3]));
        pos_ += 4;
      } else {
        return fail("an escape \\\", \\\\, \\t, \\n or \\xNN");
      }
    }
    return fail("a closing '\"'");
  }

  std::expected<Value, std::string> quoted_character() {
    ++pos_;  // opening quote
    const std::size_t start = pos_;
    const auto code = platform::decode_utf8(line_, pos_);
    if (!code || *code == '\'') {
      // Decoding may have moved pos_, so it is put back for the error to name the column where the
      // character should start.
      pos_ = start;
      return fail("one character");
    }
    if (pos_ >= line_.size() || line_[pos_] != '\'') return fail("a closing \"'\"");
    ++pos_;
    return Value{Value::Kind::Character, {}, static_cast<std::uint32_t>(*code), {}, false};
  }

  std::string_view line_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string quote_text(std::string_view bytes) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const auto c = static_cast<unsigned char>(bytes[pos]);
    if (c < 0x80) {
      ++pos;
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\t') {
        out += "\\t";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c < 0x20 || c == 0x7f) {
        // `\r` has no short form here and comes out as `\x0d`.
        escape_byte(out, c);
      } else {
        out += static_cast<char>(c);
      }
      continue;
    }
    // The loop depends on decode_utf8 moving `pos` even when it fails, since the bytes from
    // `start` up to `pos` are then escaped. U+0085 decodes but breaks a line, so it becomes
    // `\xc2\x85`.
    const auto code = platform::decode_utf8(bytes, pos);
    if (code && !breaks_line(*code)) {
      out += bytes.substr(start, pos - start);
    } else {
      for (std::size_t i = start; i < pos; ++i) escape_byte(out, static_cast<unsigned char>(bytes[i]));
    }
  }
  out += '"';
  return out;
}

std::string character(std::uint32_t code) {
  const bool printable = code >= 0x20 && code != 0x7f && code != '\'' && code != '\\' && !breaks_line(code) &&
                         !(code >= 0xd800 && code <= 0xdfff) && code <= 0x10ffff;
  // The hexadecimal form is not padded: a tab gives `0x9`.
  if (!printable) return fmt::format("0x{:x}", code);
  std::string out = "'";
  platform::append_utf8(out, static_cast<char32_t>(code));
  out += '\'';
  return out;
}

std::expected<Value, std::string> parse_line(std::string_view line) { return Parser(line).whole(); }

std::string head_text(const git::repository::HeadState& head) {
  using H = git::repository::HeadState;
  if (const auto* branch = std::get_if<H::Branch>(&head.value)) {
    return fmt::format("branch:{}@{}", quote_text(branch->name), branch->id);
  }
  if (const auto* unborn = std::get_if<H::Unborn>(&head.value)) return "unborn:" + quote_text(unborn->name);
  // std::get throws std::bad_variant_access for any other alternative, so a new kind of head needs
  // its own branch above.
  return "detached:" + std::get<H::Detached>(head.value).id;
}

}  // namespace ovix::app::syntax
