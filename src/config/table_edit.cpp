#include "config/table_edit.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <vector>

#include "config/document.hpp"
#include "platform/utf8.hpp"

namespace ovix::config {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kIndent = "    ";  // of the elements of an array this editor writes

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The text the reader read, with its positions turned into byte offsets.
class SourceText {
 public:
  explicit SourceText(std::string_view text) : text_(text) {
    // The reader counts the first line's columns after a byte order mark.
    line_starts_.push_back(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') line_starts_.push_back(i + 1);
    }
  }

  std::string_view text() const { return text_; }
  char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }

  // Where a recorded line and column (in code points) lies; none when the reader recorded no
  // place or the place is not in the text.
  std::optional<std::size_t> offset(const toml::source_position& at) const {
    if (at.line == 0 || at.column == 0 || at.line > line_starts_.size()) return std::nullopt;
    std::size_t pos = line_starts_[at.line - 1];
    const std::size_t limit = at.line < line_starts_.size() ? line_starts_[at.line] : text_.size();
    for (auto column = at.column; column > 1; --column) {
      if (pos >= limit) return std::nullopt;
      ++pos;
      while (pos < limit && platform::is_utf8_continuation(text_[pos])) ++pos;
    }
    return pos;
  }

  std::optional<Span> span(const toml::source_region& region) const {
    const auto begin = offset(region.begin);
    const auto end = offset(region.end);
    if (!begin || !end || *end <= *begin) return std::nullopt;
    return Span{*begin, *end};
  }

  // The line ending of the line holding `pos`; for the last line when it has none, the text's first.
  std::string_view line_ending(std::size_t pos) const {
    std::size_t feed = text_.find('\n', pos);
    if (feed == std::string_view::npos) feed = text_.find('\n');
    if (feed == std::string_view::npos) return "\n";
    return feed > 0 && text_[feed - 1] == '\r' ? "\r\n" : "\n";
  }

  std::size_t line_begin(std::size_t pos) const {
    const auto line = std::upper_bound(line_starts_.begin(), line_starts_.end(), pos);
    return line == line_starts_.begin() ? 0 : *(line - 1);
  }

  // The blanks that start the line holding `pos`.
  std::string_view indentation(std::size_t pos) const {
    const std::size_t begin = line_begin(pos);
    std::size_t end = begin;
    while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) ++end;
    return text_.substr(begin, end - begin);
  }

  bool first_on_its_line(std::size_t pos) const { return line_begin(pos) + indentation(pos).size() == pos; }
  bool same_line(std::size_t a, std::size_t b) const { return line_begin(a) == line_begin(b); }

  std::size_t skip_blanks(std::size_t pos) const {
    while (pos < text_.size() && (text_[pos] == ' ' || text_[pos] == '\t')) ++pos;
    return pos;
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> line_starts_;
};

// Bytes [at, at + erase) replaced by `insert`.
struct Edit {
  std::size_t at = 0;
  std::size_t erase = 0;
  std::string insert;
};

// `lines` (each without its ending) as lines of their own after the line holding `pos`.
Edit lines_after(const SourceText& source, std::size_t pos, const std::vector<std::string>& lines) {
  const std::string_view eol = source.line_ending(pos);
  std::string added;
  for (const std::string& line : lines) added.append(line).append(eol);
  const std::size_t feed = source.text().find('\n', pos);
  if (feed == std::string_view::npos) return {source.text().size(), 0, std::string(eol) + added};
  return {feed + 1, 0, added};
}

// A key this editor adds: its value as written on a line of its own (line breaks as "\n") and as
// written inside an inline table.
struct NewKey {
  std::string key;
  std::string value;
  std::string inline_value;
};

std::string with_line_endings(std::string_view value, std::string_view eol) {
  std::string out;
  for (const char c : value) {
    if (c == '\n') {
      out.append(eol);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A `[table]` section holding the keys, appended after a blank line.
Edit new_table(const SourceText& source, std::string_view table, std::span<const NewKey> keys) {
  const std::string_view text = source.text();
  const std::string_view eol = source.line_ending(0);
  std::string block;
  if (!text.empty()) {
    if (text.back() != '\n') block.append(eol);
    block.append(eol);
  }
  block.append("[").append(table).append("]").append(eol);
  for (const NewKey& key : keys) {
    block.append(key.key).append(" = ").append(with_line_endings(key.value, eol)).append(eol);
  }
  return {text.size(), 0, block};
}

// The keys added to a present table after its last value, in the form the table is written in.
std::optional<Edit> new_keys(const SourceText& source, std::string_view name, const toml::table& table,
                             std::span<const NewKey> keys) {
  std::optional<std::size_t> last;
  for (const auto& [key, value] : table) {
    const auto span = source.span(value.source());
    if (!span) return std::nullopt;
    last = std::max(last.value_or(0), span->end);
  }
  const auto whole = source.span(table.source());
  if (table.is_inline()) {
    if (!whole || source.at(whole->begin) != '{' || source.at(whole->end - 1) != '}') return std::nullopt;
    std::string entries;
    for (const NewKey& key : keys) {
      if (!entries.empty() || last) entries.append(", ");
      entries.append(key.key).append(" = ").append(key.inline_value);
    }
    if (last) return Edit{*last, 0, entries};
    return Edit{whole->begin, whole->end - whole->begin, "{ " + entries + " }"};
  }
  // A table under its own header, or one made by dotted keys (`name.key = ...`).
  const bool header = whole && source.at(whole->begin) == '[';
  if (!header && !last) return std::nullopt;
  const std::size_t anchor = last ? *last : whole->end - 1;
  const std::string_view eol = source.line_ending(anchor);
  std::vector<std::string> lines;
  for (const NewKey& key : keys) {
    lines.push_back((header ? "" : std::string(name) + ".") + key.key + " = " + with_line_endings(key.value, eol));
  }
  return lines_after(source, anchor, lines);
}

// The text with the edits made, or none when two of them overlap.
std::optional<std::string> applied(std::string_view text, std::vector<Edit> edits) {
  std::ranges::stable_sort(edits, {}, &Edit::at);
  std::string out;
  std::size_t pos = 0;
  for (const Edit& edit : edits) {
    if (edit.at < pos) return std::nullopt;
    out.append(text.substr(pos, edit.at - pos)).append(edit.insert);
    pos = edit.at + edit.erase;
  }
  out.append(text.substr(pos));
  return out;
}

std::string cannot_edit(std::string_view table) {
  return "[" + std::string(table) +
         "] is laid out in a way that cannot be edited in place safely; the file was left as it was";
}

// The edited text, when it reads back as exactly the intended document.
std::expected<std::string, std::string> checked(std::string_view text, std::vector<Edit> edits,
                                                const toml::table& intended, std::string_view table) {
  auto edited = applied(text, std::move(edits));
  if (!edited) return std::unexpected(cannot_edit(table));
  if (auto reread = parse_document(*edited); !reread || *reread != intended) return std::unexpected(cannot_edit(table));
  return std::move(*edited);
}

std::string must_be_a_table(std::string_view table) { return "[" + std::string(table) + "] must be a table"; }

// The top-level table of that name, or none when the document has no such key; refused when the
// key holds something else.
std::expected<const toml::table*, std::string> present_table(const toml::table& document, std::string_view table) {
  const toml::node* node = document.get(table);
  if (node != nullptr && !node->is_table()) return std::unexpected(must_be_a_table(table));
  return node != nullptr ? node->as_table() : nullptr;
}

// The table of that name in the document, made when missing.
toml::table& table_in(toml::table& document, std::string_view name) {
  if (!document.contains(name)) document.insert(name, toml::table{});
  return *document.get_as<toml::table>(name);
}

std::string value_text(const std::variant<std::string, bool>& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return toml_basic_string(*text);
  return std::get<bool>(value) ? "true" : "false";
}

bool means(const toml::node& node, const std::variant<std::string, bool>& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return node.is_string() && *node.as_string() == *text;
  return node.is_boolean() && *node.as_boolean() == std::get<bool>(value);
}

// The element added to a present, non-empty array: after its last element, on a line of its own
// when the last element has one.
std::optional<std::vector<Edit>> next_element(const SourceText& source, const toml::array& array,
                                              const std::string& element) {
  const auto open = source.span(array.source());
  const auto last = source.span(array.back().source());
  if (!open || !last) return std::nullopt;
  const std::string_view eol = source.line_ending(last->end);
  std::size_t after = source.skip_blanks(last->end);
  const bool trailing_comma = source.at(after) == ',';
  if (trailing_comma) ++after;
  if (!source.first_on_its_line(last->begin) || source.same_line(open->begin, last->begin)) {
    if (trailing_comma) return std::vector{Edit{after, 0, " " + element + ","}};
    return std::vector{Edit{last->end, 0, ", " + element}};
  }
  const std::string indent(source.indentation(last->begin));
  std::size_t rest = source.skip_blanks(after);
  if (source.at(rest) == '#') rest = std::min(source.text().find('\n', rest), source.text().size());
  if (source.at(rest) == '\r') ++rest;
  if (source.at(rest) != '\n') {
    // The closing bracket (or another element) follows on the same line.
    if (trailing_comma) return std::vector{Edit{after, 0, std::string(eol) + indent + element + ","}};
    return std::vector{Edit{last->end, 0, "," + std::string(eol) + indent + element}};
  }
  std::vector edits{lines_after(source, rest, {indent + element + (trailing_comma ? "," : "")})};
  if (!trailing_comma) edits.push_back({last->end, 0, ","});  // the old last element is no longer last
  return edits;
}

}  // namespace

std::string toml_basic_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (const auto byte = static_cast<unsigned char>(c); byte < 0x20 || byte == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::expected<std::string, std::string> set_table_keys(std::string_view text, std::string_view table,
                                                       std::span<const KeySetting> values) {
  const auto document = parse_document(text);
  if (!document) return std::unexpected(document.error().display());
  const auto found = present_table(*document, table);
  if (!found) return std::unexpected(found.error());
  const toml::table* present = *found;

  toml::table intended = *document;
  toml::table& target = table_in(intended, table);
  const SourceText source(text);
  std::vector<Edit> edits;
  std::vector<NewKey> missing;
  for (const KeySetting& setting : values) {
    std::visit([&](const auto& value) { target.insert_or_assign(setting.key, value); }, setting.value);
    const toml::node* old = present != nullptr ? present->get(setting.key) : nullptr;
    if (old == nullptr) {
      const std::string written = value_text(setting.value);
      missing.push_back({std::string(setting.key), written, written});
      continue;
    }
    if (means(*old, setting.value)) continue;
    const auto span = source.span(old->source());
    if (!span) return std::unexpected(cannot_edit(table));
    edits.push_back({span->begin, span->end - span->begin, value_text(setting.value)});
  }
  if (!missing.empty()) {
    if (present == nullptr) {
      edits.push_back(new_table(source, table, missing));
    } else if (auto added = new_keys(source, table, *present, missing)) {
      edits.push_back(std::move(*added));
    } else {
      return std::unexpected(cannot_edit(table));
    }
  }
  return checked(text, std::move(edits), intended, table);
}

std::expected<std::string, std::string> add_string_to_array(std::string_view text, std::string_view table,
                                                            std::string_view key, std::string_view element) {
  const auto document = parse_document(text);
  if (!document) return std::unexpected(document.error().display());
  const auto found = present_table(*document, table);
  if (!found) return std::unexpected(found.error());
  const toml::table* present = *found;
  const toml::node* list = present != nullptr ? present->get(key) : nullptr;
  if (list != nullptr && !list->is_array()) {
    return std::unexpected(std::string(table) + "." + std::string(key) + " must be an array");
  }
  if (list != nullptr) {
    for (const auto& item : *list->as_array()) {
      if (item.is_string() && *item.as_string() == element) return std::string(text);
    }
  }

  toml::table intended = *document;
  toml::table& target = table_in(intended, table);
  if (!target.contains(key)) target.insert(key, toml::array{});
  target.get_as<toml::array>(key)->push_back(std::string(element));

  const SourceText source(text);
  const std::string quoted = toml_basic_string(element);
  const NewKey added{std::string(key), "[\n" + std::string(kIndent) + quoted + ",\n]", "[" + quoted + "]"};
  std::optional<std::vector<Edit>> edits;
  if (present == nullptr) {
    edits = {new_table(source, table, std::span(&added, 1))};
  } else if (list == nullptr) {
    if (auto edit = new_keys(source, table, *present, std::span(&added, 1))) edits = {std::move(*edit)};
  } else if (const toml::array& array = *list->as_array(); !array.empty()) {
    edits = next_element(source, array, quoted);
  } else if (const auto span = source.span(array.source())) {
    // An empty array: `[]` on one line gets the element between its brackets; one spread over
    // lines (holding comments, say) gets it on a line of its own before the closing bracket.
    const std::size_t close = span->end - 1;
    if (source.same_line(span->begin, close)) {
      edits = {Edit{span->begin + 1, close - span->begin - 1, quoted}};
    } else {
      std::string indent(source.indentation(close));
      indent += kIndent;
      edits = {Edit{source.line_begin(close), 0, indent + quoted + "," + std::string(source.line_ending(close))}};
    }
  }
  if (!edits) return std::unexpected(cannot_edit(table));
  return checked(text, std::move(*edits), intended, table);
}

}  // namespace ovix::config
