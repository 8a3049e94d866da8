#include "config/document.hpp"

#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include "config/display_text.hpp"
#include "platform/io_error.hpp"
#include "platform/utf8.hpp"

namespace ovix::config {

namespace {

// The TOML reader builds and frees its tree recursively, so a document nested some ten thousand
// levels deep (two bytes a level in a dotted key or table header) overflows the stack. Nothing in a
// configuration file nests anywhere near this; deeper documents are refused before the reader
// sees them.
constexpr std::uint32_t kMaxNesting = 256;
constexpr std::string_view kTooDeep = "Error while parsing document: exceeded maximum nesting depth of 256";

// A light pass over the text that bounds the depth of every key from above: each part of a
// dotted key or table header, each array and each inline table adds a level; dots and brackets
// inside strings and comments, and the points of floats, do not. Syntax errors are left to the
// reader.
class NestingScan {
 public:
  explicit NestingScan(std::string_view text) : text_(text) {}

  // Where the first part deeper than the limit starts, if any.
  std::optional<TextPosition> too_deep() {
    enum class Mode { Statement, Key, Value } mode = Mode::Statement;
    std::uint32_t header = 0;  // levels of the current [table] header
    // Open arrays and inline tables, each with the level of what it holds.
    std::vector<std::pair<char, std::uint32_t>> open;
    std::uint32_t value_level = 0;
    std::uint32_t parts = 0;
    bool in_header = false;
    bool key_begun = false;
    const auto key_base = [&] { return in_header ? 0 : open.empty() ? header : open.back().second; };
    const auto start_key = [&](bool is_header) {
      mode = Mode::Key;
      in_header = is_header;
      key_begun = false;
      parts = 1;
    };

    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      const TextPosition here{line_, column_};
      if (c == '#') {
        skip_comment();
        continue;
      }
      if (c == '\n' && open.empty()) {
        mode = Mode::Statement;
        next();
        continue;
      }
      switch (mode) {
        case Mode::Statement:
          if (c == '[') {
            next();
            const bool array_of_tables = pos_ < text_.size() && text_[pos_] == '[';
            if (array_of_tables) next();
            start_key(true);
            header = array_of_tables ? 1 : 0;  // an array of tables holds its tables one level down
          } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            next();
          } else {
            start_key(false);
          }
          continue;
        case Mode::Key:
          if (!key_begun && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            key_begun = true;
            key_start_ = here;
          }
          if (c == '"' || c == '\'') {
            skip_string();
            continue;
          }
          if (c == '.') ++parts;
          if (key_begun && key_base() + parts + (in_header ? header : 0) > kMaxNesting) return key_start_;
          if (c == '=' && !in_header) {
            value_level = key_base() + parts;
            mode = Mode::Value;
          } else if (c == ']' && in_header) {
            header += parts;
            mode = Mode::Value;
            next();
            if (pos_ < text_.size() && text_[pos_] == ']') next();
            continue;
          } else if (c == '}' && !open.empty() && open.back().first == '{') {
            open.pop_back();  // an empty inline table, or a comma before the brace
            value_level = open.empty() ? 0 : open.back().second;
            mode = Mode::Value;
          }
          next();
          continue;
        case Mode::Value:
          if (c == '"' || c == '\'') {
            skip_string();
            continue;
          }
          if (c == '[' || c == '{') {
            if (c == '[') ++value_level;  // an array's elements sit one level below it
            if (value_level > kMaxNesting) return here;
            open.emplace_back(c, value_level);
            if (c == '{') start_key(false);
          } else if ((c == ']' || c == '}') && !open.empty() && open.back().first == (c == ']' ? '[' : '{')) {
            open.pop_back();
            value_level = open.empty() ? 0 : open.back().second;
          } else if (c == ',' && !open.empty()) {
            if (open.back().first == '{') start_key(false);
            else value_level = open.back().second;
          }
          next();
          continue;
      }
    }
    return std::nullopt;
  }

 private:
  // Columns count code points, as the reader's do.
  void next() {
    const auto byte = static_cast<unsigned char>(text_[pos_++]);
    if (byte == '\n') {
      ++line_;
      column_ = 1;
    } else if (!platform::is_utf8_continuation(static_cast<char>(byte))) {
      ++column_;
    }
  }

  bool at(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

  void skip_comment() {
    while (pos_ < text_.size() && text_[pos_] != '\n') next();
  }

  // Basic, literal and multi-line strings; an unterminated one ends at the line's end (or, when
  // multi-line, at the text's end), where the reader will refuse it.
  void skip_string() {
    const char quote = text_[pos_];
    const std::string triple(3, quote);
    const bool multi = at(triple);
    for (int i = multi ? 3 : 1; i > 0; --i) next();
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (quote == '"' && c == '\\') {
        next();
        if (pos_ < text_.size()) next();
        continue;
      }
      if (!multi && c == '\n') return;
      if (multi ? at(triple) : c == quote) {
        for (int i = multi ? 3 : 1; i > 0; --i) next();
        // Up to two more quotes right before the closing three belong to the content.
        for (int i = 0; multi && i < 2 && pos_ < text_.size() && text_[pos_] == quote; ++i) next();
        return;
      }
      next();
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
  TextPosition key_start_{};
};

}  // namespace

std::optional<TextSpan> span_of(const toml::source_region& region) {
  if (region.begin.line == 0) return std::nullopt;
  return TextSpan{{region.begin.line, region.begin.column}, {region.end.line, region.end.column}};
}

std::expected<toml::table, TomlError> parse_document(std::string_view text) {
  if (const auto deep = NestingScan(text).too_deep()) {
    return std::unexpected(TomlError{std::string(kTooDeep), TextSpan{*deep, *deep}, {}, std::string(text)});
  }
  // The reader reports syntax errors by throwing; they stop here.
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    return std::unexpected(TomlError{std::string(error.description()), span_of(error.source()), {}, std::string(text)});
  }
}

std::expected<std::string, ConfigFileError> read_document_text(const std::filesystem::path& path) {
  auto text = read_config_text(path);
  if (!text) {
    if (text.error().missing) return std::string();
    return std::unexpected(ConfigFileError{FileErrorKind::Io, std::move(text.error().text)});
  }
  return std::move(*text);
}

std::expected<toml::table, ConfigFileError> document_of(std::string_view text) {
  auto document = parse_document(text);
  if (!document) return std::unexpected(ConfigFileError{FileErrorKind::InvalidData, document.error().display()});
  return std::move(*document);
}

std::expected<toml::table, ConfigFileError> read_document(const std::filesystem::path& path) {
  auto text = read_document_text(path);
  if (!text) return std::unexpected(std::move(text.error()));
  return document_of(*text);
}

std::expected<std::string, ConfigFileError> serialise_document(const toml::table& document) {
  // Literal and multi-line strings are left out: the writer emits them in forms that do not read
  // back as written (a value holding ''' and a line break, or one starting with a line break).
  constexpr auto flags = toml::format_flags::indentation | toml::format_flags::allow_unicode_strings |
                         toml::format_flags::allow_binary_integers | toml::format_flags::allow_octal_integers |
                         toml::format_flags::allow_hexadecimal_integers;
  try {
    std::ostringstream out;
    out << toml::toml_formatter(document, flags);
    std::string text = std::move(out).str();
    if (!text.empty() && text.back() != '\n') text += '\n';
    // The writer also leaves some keys bare that may not be (one holding a single quote, a tab or
    // a line break, such as a binding of the ' key), which would turn the user's file into one
    // that no longer parses. Text that does not read back as the document is never written.
    if (auto reread = parse_document(text); !reread || *reread != document) {
      return std::unexpected(
          ConfigFileError{FileErrorKind::InvalidData, "the TOML writer's text does not read back as the document"});
    }
    return text;
  } catch (const std::exception& error) {
    return std::unexpected(ConfigFileError{FileErrorKind::InvalidData, error.what()});
  }
}

std::expected<void, ConfigFileError> write_atomically(const ConfigWriterLock::Guard& held,
                                                      const std::filesystem::path& target, const toml::table& document,
                                                      const platform::FileCalls& calls) {
  auto text = serialise_document(document);
  if (!text) return std::unexpected(std::move(text.error()));
  return write_text_atomically(held, target, *text, calls);
}

std::expected<void, ConfigFileError> write_text_atomically([[maybe_unused]] const ConfigWriterLock::Guard& held,
                                                           const std::filesystem::path& target, std::string_view text,
                                                           const platform::FileCalls& calls) {
  assert(held.holds());
  const pid_t pid = ::getpid();
  auto replaced = platform::replace_file_atomically(
      target, text, [&](unsigned attempt) { return temporary_file_name(target, pid, attempt); }, calls);
  if (replaced) return {};
  switch (replaced.error().kind) {
    case platform::ReplaceFailure::NoTemporaryName:
      return std::unexpected(
          ConfigFileError{FileErrorKind::AlreadyExists, "could not reserve an atomic config temporary file"});
    case platform::ReplaceFailure::DanglingLink:
      return std::unexpected(ConfigFileError{
          FileErrorKind::Io, "symbolic link names a missing file: " + display_path(replaced.error().missing)});
    case platform::ReplaceFailure::Io:
      break;
  }
  return std::unexpected(ConfigFileError{FileErrorKind::Io, platform::IoError::from_errno(replaced.error().code).display()});
}

}  // namespace ovix::config
