/*
 * Decodes the path notations found in a patch into filesystem paths. Quoted names go through
 * quoted_token, which moves a position past what it read so that a second token can follow;
 * unquoted ones end at a space, at a tab or at the end of the text, depending on the kind of line.
 * The bytes reach path_from_bytes only after decoding and the removal of a side prefix.
 */
#include "git/diff/patch_paths.hpp"

namespace ovix::git::diff {

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Decodes the quoted token that starts at text[pos] (a double quote).
std::expected<std::string, PatchParseError> quoted_token(std::string_view text, std::size_t& pos) {
  std::string out;
  std::size_t i = pos + 1;
  while (i < text.size()) {
    const char c = text[i];
    // The position moves only when the closing quote is found; on an error it stays where it was.
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (++i >= text.size()) return std::unexpected(PatchParseError::InvalidQuotedPathEscape);
    const char e = text[i];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      default: {
        if (!is_octal(e)) return std::unexpected(PatchParseError::InvalidQuotedPathEscape);
        unsigned value = 0;
        std::size_t digits = 0;
        // Up to three digits make one byte: \303 is 3 * 64 + 3 = 195. Three digits can also exceed
        // a byte, so \400, which is 256, has to be refused below.
        while (digits < 3 && i < text.size() && is_octal(text[i])) {
          value = value * 8 + static_cast<unsigned>(text[i] - '0');
          ++i;
          ++digits;
        }
        if (value > 0377) return std::unexpected(PatchParseError::InvalidQuotedPathEscape);
        out += static_cast<char>(value);
        continue;  // `i` already stands after the digits
      }
    }
    ++i;
  }
  return std::unexpected(PatchParseError::UnterminatedQuotedPath);
}

std::string_view without_prefix(std::string_view bytes, std::string_view prefix) {
  if (bytes.starts_with(prefix)) bytes.remove_prefix(prefix.size());
  return bytes;
}

// X when `rest` is exactly "a/X b/X" with a non-empty X.
std::optional<std::string_view> same_path_twice(std::string_view rest) {
  // The size test comes first so that the subtraction cannot wrap. "a/my file b/my file" has 19
  // bytes, n is (19 - 5) / 2 = 7, and the 7 bytes from 2 and from 12 match.
  if (rest.size() < 7 || (rest.size() - 5) % 2 != 0 || !rest.starts_with("a/")) return std::nullopt;
  const std::size_t n = (rest.size() - 5) / 2;
  const std::string_view old_side = rest.substr(2, n);
  if (rest.substr(2 + n, 3) != " b/" || rest.substr(5 + n) != old_side) return std::nullopt;
  return old_side;
}

}  // namespace

std::expected<std::string, PatchParseError> next_path_token(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos >= text.size()) return std::unexpected(PatchParseError::MissingPath);
  if (text[pos] == '"') return quoted_token(text, pos);
  // Without a further space, find gives npos and min turns it into the end of the text.
  const std::size_t end = std::min(text.find(' ', pos), text.size());
  std::string token(text.substr(pos, end - pos));
  pos = end;
  return token;
}

namespace {

// A "diff --git" token without its "a/" or "b/" prefix.
std::filesystem::path git_header_path(std::string_view token, std::string_view prefix) {
  return path_from_bytes(without_prefix(token, prefix));
}

}  // namespace

std::expected<PathPair, PatchParseError> git_header_paths(std::string_view rest) {
  if (!rest.starts_with('"')) {
    if (auto same = same_path_twice(rest)) {
      // The prefixes were already cut off, and a second removal would damage a name that itself
      // begins with "a/".
      auto path = git_header_path(*same, "");
      return PathPair{path, path};
    }
  }
  std::size_t pos = 0;
  auto first = next_path_token(rest, pos);
  if (!first) return std::unexpected(first.error());
  // Continues at the position the first token left, so a missing second name gives MissingPath.
  auto second = next_path_token(rest, pos);
  if (!second) return std::unexpected(second.error());
  return PathPair{git_header_path(*first, "a/"), git_header_path(*second, "b/")};
}

std::expected<std::string, PatchParseError> quoted_or_whole(std::string_view rest) {
  if (!rest.starts_with('"')) return std::string(rest);
  std::size_t pos = 0;
  return quoted_token(rest, pos);
}

std::expected<std::optional<std::filesystem::path>, PatchParseError> marker_path(std::string_view rest,
                                                                                 std::string_view prefix) {
  // Git quotes any name that holds a tab, so a tab after an unquoted name ends it.
  if (!rest.starts_with('"')) rest = rest.substr(0, rest.find('\t'));
  auto name = quoted_or_whole(rest);
  if (!name) return std::unexpected(name.error());
  // An empty optional is a successful result here: the side has no file.
  if (*name == "/dev/null") return std::nullopt;
  return std::optional<std::filesystem::path>(path_from_bytes(without_prefix(*name, prefix)));
}

std::expected<std::filesystem::path, PatchParseError> extended_header_path(std::string_view rest) {
  auto name = quoted_or_whole(rest);
  if (!name) return std::unexpected(name.error());
  return path_from_bytes(*name);
}

std::filesystem::path path_from_bytes(std::string_view bytes) { return std::filesystem::path(std::string(bytes)); }

}  // namespace ovix::git::diff
