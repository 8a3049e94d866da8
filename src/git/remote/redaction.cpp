#include "git/remote/redaction.hpp"

#include <cstddef>

namespace ovix::git::remote {

namespace {

constexpr std::string_view kSchemeSeparator = "://";

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Bytes that end a URL wherever they appear.
bool always_ends_url(unsigned char c) {
  if (c < 0x20 || c == 0x7f || c == ' ') return true;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '[':
    case ']':
    case '`':
    case '{':
    case '}': return true;
    default: return false;
  }
}

// Where the URL whose "://" is at `separator` ends in `text`.
std::size_t url_end(std::string_view text, std::size_t separator) {
  bool in_authority = true;
  bool seen_at = false;
  std::size_t i = separator + kSchemeSeparator.size();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (always_ends_url(static_cast<unsigned char>(c))) break;
    if (c == '\'' || c == '(' || c == ')') {
      // A quoted URL ends at its closing apostrophe; inside the user information the same bytes
      // may be part of a password and must not cut it short.
      if (!in_authority || seen_at) break;
      continue;
    }
    if (!in_authority) continue;
    if (c == '@') {
      seen_at = true;
    } else if (c == '/' || c == '?' || c == '#') {
      in_authority = false;
    }
  }
  return i;
}

}  // namespace

std::string redact_url(std::string_view url) {
  const std::size_t separator = url.find(kSchemeSeparator);
  if (separator == std::string_view::npos) return std::string(url);
  const std::size_t authority = separator + kSchemeSeparator.size();
  std::size_t cut = url.find_first_of("?#", authority);
  if (cut == std::string_view::npos) cut = url.size();
  std::size_t authority_end = url.find('/', authority);
  if (authority_end == std::string_view::npos || authority_end > cut) authority_end = cut;
  const std::size_t at = url.substr(authority, authority_end - authority).rfind('@');
  if (at == std::string_view::npos) return std::string(url.substr(0, cut));
  std::string out(url.substr(0, authority));
  out += url.substr(authority + at + 1, cut - (authority + at + 1));
  return out;
}

std::string redact_credentials(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this offset is already in `out`
  std::size_t search = 0;
  while (true) {
    const std::size_t separator = text.find(kSchemeSeparator, search);
    if (separator == std::string_view::npos) break;
    std::size_t start = separator;
    while (start > copied && is_scheme_char(text[start - 1])) --start;
    // A scheme begins with a letter. Where the run of scheme bytes begins with something else
    // ("1+https://"), the URL still starts at the first letter of the run: a credential behind a
    // stray prefix is a credential all the same. A run without any letter is no URL.
    while (start < separator && !is_ascii_letter(text[start])) ++start;
    if (start == separator) {
      search = separator + kSchemeSeparator.size();
      continue;
    }
    const std::size_t end = url_end(text, separator);
    out += text.substr(copied, start - copied);
    out += redact_url(text.substr(start, end - start));
    copied = end;
    search = end;
  }
  out += text.substr(copied);
  return out;
}

}  // namespace ovix::git::remote
