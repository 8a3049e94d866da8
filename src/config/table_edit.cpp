#include "config/table_edit.hpp"

#include <re2/re2.h>

#include <cstddef>
#include <vector>

namespace ovix::config {

namespace {

struct Line {
  std::string_view text;  // without its line ending
  std::string_view end;   // "\n", "\r\n" or nothing at the end of the text
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    const bool crlf = feed > 0 && text[feed - 1] == '\r';
    lines.push_back({text.substr(0, crlf ? feed - 1 : feed), text.substr(crlf ? feed - 1 : feed, crlf ? 2 : 1)});
    text.remove_prefix(feed + 1);
  }
  return lines;
}

// Any table header: `[name]`, `[[name]]`, with spaces and a comment.
const RE2& header_pattern() {
  static const RE2 pattern(R"(^[ \t]*\[)");
  return pattern;
}

bool is_header_of(std::string_view line, std::string_view table) {
  static const RE2 pattern(R"(^[ \t]*\[[ \t]*("?)([A-Za-z0-9_-]+)("?)[ \t]*\][ \t]*(#.*)?$)");
  std::string open, name, close;
  return RE2::FullMatch(line, pattern, &open, &name, &close) && open == close && name == table;
}

// `key = value # comment` split as: everything up to the value, the value, the rest.
struct Assignment {
  std::string head;
  std::string key;
  std::string value;
  std::string rest;
};

std::optional<Assignment> assignment_of(std::string_view line) {
  static const RE2 pattern(R"(^([ \t]*("?)([A-Za-z0-9_-]+)("?)[ \t]*=[ \t]*)(.*)$)");
  Assignment a;
  std::string open, close, tail;
  if (!RE2::FullMatch(line, pattern, &a.head, &open, &a.key, &close, &tail) || open != close) return std::nullopt;
  // Only the values this editor can delimit: a one-line basic or literal string, a boolean.
  static const RE2 value(R"(^("(?:[^"\\]|\\.)*"|'[^']*'|true|false)([ \t]*(?:#.*)?)$)");
  if (!RE2::FullMatch(tail, value, &a.value, &a.rest)) {
    a.value.clear();  // a value of another form: the key is known, its value is not replaced
    a.rest = tail;
  }
  return a;
}

// Whether a value as written already means `wanted` (written as this editor writes values): then
// its line stays as the user wrote it.
bool same_value(std::string_view written, std::string_view wanted) {
  if (written == wanted) return true;
  const auto quoted_by = [](std::string_view v, char q) { return v.size() >= 2 && v.front() == q && v.back() == q; };
  if (!quoted_by(wanted, '"') || wanted.find('\\') != std::string_view::npos) return false;
  const std::string_view content = wanted.substr(1, wanted.size() - 2);
  // A literal string has no escapes; a basic one without a backslash has none either.
  const bool plain =
      quoted_by(written, '\'') || (quoted_by(written, '"') && written.find('\\') == std::string_view::npos);
  return plain && written.substr(1, written.size() - 2) == content;
}

bool mentions_key(std::string_view line) {
  static const RE2 pattern(R"(^[ \t]*[A-Za-z0-9_"'-])");
  return RE2::PartialMatch(line, pattern);
}

}  // namespace

std::optional<std::string> set_table_keys(std::string_view text, std::string_view table,
                                          std::span<const KeyValueText> values) {
  // Inside a multi-line string a line that looks like a header or a key is neither.
  if (text.find("\"\"\"") != std::string_view::npos || text.find("'''") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::vector<Line> lines = lines_of(text);
  const std::string_view feed = lines.empty() || lines.front().end.empty() ? "\n" : lines.front().end;

  std::optional<std::size_t> header;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!is_header_of(lines[i].text, table)) continue;
    if (header) return std::nullopt;  // the table twice: not valid TOML anyway
    header = i;
  }

  if (!header) {
    // A table already defined by a dotted key or inline at the top level would clash with a header.
    static const RE2 dotted(R"re(^[ \t]*"?([A-Za-z0-9_-]+)"?[ \t]*\.)re");
    for (const Line& line : lines) {
      if (RE2::PartialMatch(line.text, header_pattern())) break;
      std::string first;
      if (const auto a = assignment_of(line.text); a && a->key == table) return std::nullopt;
      if (RE2::PartialMatch(line.text, dotted, &first) && first == table) return std::nullopt;
    }
    std::string out(text);
    if (!text.empty()) {
      if (lines.back().end.empty()) out.append(feed);  // the text had no final line ending
      out.append(feed);                                // a blank line before the new table
    }
    out.append("[").append(table).append("]").append(feed);
    for (const KeyValueText& v : values) out.append(v.key).append(" = ").append(v.value).append(feed);
    return out;
  }

  std::size_t end = lines.size();
  for (std::size_t i = *header + 1; i < lines.size(); ++i) {
    if (RE2::PartialMatch(lines[i].text, header_pattern())) {
      end = i;
      break;
    }
  }

  struct OutLine {
    std::string text;
    std::string_view end;
  };
  std::vector<OutLine> out_lines;
  out_lines.reserve(lines.size() + values.size());
  for (const Line& line : lines) out_lines.push_back({std::string(line.text), line.end});

  std::size_t last_key = *header;
  std::vector<bool> found(values.size(), false);
  for (std::size_t i = *header + 1; i < end; ++i) {
    const auto a = assignment_of(lines[i].text);
    if (!a) {
      // A dotted key, or anything else this editor does not read, could hide one of the keys.
      if (mentions_key(lines[i].text)) return std::nullopt;
      continue;
    }
    last_key = i;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (a->key != values[k].key) continue;
      if (found[k] || a->value.empty()) return std::nullopt;
      found[k] = true;
      if (!same_value(a->value, values[k].value)) out_lines[i].text = a->head + values[k].value + a->rest;
    }
  }

  // Missing keys follow the table's last key (or its header), in the order given.
  std::vector<OutLine> added;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!found[k]) added.push_back({std::string(values[k].key) + " = " + values[k].value, feed});
  }
  if (!added.empty()) {
    if (out_lines[last_key].end.empty()) out_lines[last_key].end = feed;
    out_lines.insert(out_lines.begin() + static_cast<std::ptrdiff_t>(last_key) + 1, added.begin(), added.end());
  }

  std::string out;
  out.reserve(text.size() + 128);
  for (const OutLine& line : out_lines) out.append(line.text).append(line.end);
  return out;
}

}  // namespace ovix::config
