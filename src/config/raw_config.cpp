/*
 * Turns configuration text into a RawConfig, checking key names and the kind of each value but not
 * whether the value makes sense. parse_raw_config parses the text and gives the root table to
 * read_by_key, which finds each key in the record's Schema and lets Schema::field read the value;
 * nested tables come back through read_record. A failure travels the other way: the place that
 * finds it makes a Failure, the levels above add their keys, and parse_raw_config turns the result
 * into a TomlError. The first failure ends the walk, so a half-filled record is dropped.
 */
#include "config/raw_config.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "config/display_text.hpp"
#include "config/document.hpp"

namespace ovix::config {

namespace {

// An error on its way out of the walk; keys are collected innermost first.
struct Failure {
  std::string message;
  // Empty when the value gave no place; through() then fills it from the closest enclosing value.
  std::optional<TextSpan> span;
  // A number as third entry of `repositories` in `trust` collects "2", "repositories", "trust";
  // parse_raw_config reverses them for the reader.
  std::vector<std::string> keys;
};

template <class T>
using Read = std::expected<T, Failure>;

template <class T>
std::string streamed(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// A float as its TOML form would show it: 1.0 keeps its point, so it is not taken for an integer.
std::string float_text(double value) {
  auto text = fmt::format("{}", value);
  // Text of digits and a minus sign alone, such as "3" or "-3", gets ".0". "0.5", "1e+20", "inf"
  // and "nan" contain some other character and stay as they are.
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

// How a value of the wrong kind is named in "invalid type" messages.
std::string found(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "string " + quoted_value(node.as_string()->get());
    case toml::node_type::integer: return fmt::format("integer `{}`", node.as_integer()->get());
    case toml::node_type::floating_point: return fmt::format("floating point `{}`", float_text(node.as_floating_point()->get()));
    case toml::node_type::boolean: return fmt::format("boolean `{}`", node.as_boolean()->get());
    case toml::node_type::array: return "sequence";
    case toml::node_type::table: return "map";
    case toml::node_type::date: return fmt::format("date `{}`", streamed(node.as_date()->get()));
    case toml::node_type::time: return fmt::format("time `{}`", streamed(node.as_time()->get()));
    case toml::node_type::date_time: return fmt::format("date-time `{}`", streamed(node.as_date_time()->get()));
    case toml::node_type::none: break;
  }
  // Reached only for `none`, which is not the kind of any value in a parsed document.
  return "nothing";
}

// `expected` completes the sentence: an integer 3 where text is wanted gives "invalid type:
// integer `3`, expected a string". The keys start empty because the callers add them on the way
// out.
Failure invalid_type(const toml::node& node, std::string_view expected) {
  return Failure{fmt::format("invalid type: {}, expected {}", found(node), expected), span_of(node.source()), {}};
}

// Adds the step that led to a failure; a failure that has no place yet takes the value's.
Failure through(Failure failure, std::string step, const toml::node& value) {
  failure.keys.push_back(std::move(step));
  // The deepest place wins: once set, outer levels do not widen it to their whole table.
  if (!failure.span) failure.span = span_of(value.source());
  return failure;
}

// Nothing is converted: `true` or `1` where text is wanted is an error, not the text "true" or
// "1".
Read<std::string> read_text(const toml::node& node) {
  if (const auto* text = node.as_string()) return text->get();
  return std::unexpected(invalid_type(node, "a string"));
}

Read<bool> read_boolean(const toml::node& node) {
  if (const auto* flag = node.as_boolean()) return flag->get();
  return std::unexpected(invalid_type(node, "a boolean"));
}

// One bad element fails the whole list. Its zero-based index becomes the key step, so the second
// element is reported as "1".
Read<std::vector<std::string>> read_texts(const toml::node& node) {
  const auto* array = node.as_array();
  if (array == nullptr) return std::unexpected(invalid_type(node, "a sequence"));
  std::vector<std::string> texts;
  texts.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    auto text = read_text((*array)[i]);
    if (!text) return std::unexpected(through(std::move(text.error()), std::to_string(i), (*array)[i]));
    texts.push_back(std::move(*text));
  }
  return texts;
}

// Any key is accepted here, since the key sequences are not a fixed set; only the action must be
// text. An unquoted dotted key makes a nested table, which is refused as a map.
Read<RawKeymap> read_keymap(const toml::node& node) {
  const auto* table = node.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(node, "a map"));
  RawKeymap keymap;
  for (const auto& [key, value] : *table) {
    auto action = read_text(value);
    if (!action) return std::unexpected(through(std::move(action.error()), std::string(key.str()), value));
    keymap.emplace(std::string(key.str()), std::move(*action));
  }
  return keymap;
}

// The field gets a value only on success. This is what later tells a key that was written from one
// that was absent.
template <class T>
Read<void> assign(std::optional<T>& field, Read<T> value) {
  if (!value) return std::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

// Each record: the name used in messages, its keys in declaration order (which is also the
// order of the fields when the record is written as an array), and how field i is read.
template <class R>
struct Schema;

template <>
struct Schema<RawAppearance> {
  static constexpr std::string_view name = "struct RawAppearance";
  static constexpr std::array<std::string_view, 3> keys{"theme", "color-mode", "true-color"};
  static Read<void> field(RawAppearance& r, std::size_t i, const toml::node& v) {
    // The case numbers are positions in `keys`, and the last key is taken by `default`. A key
    // appended to `keys` therefore needs a case of its own, or its value would land in the field
    // `default` names.
    switch (i) {
      case 0: return assign(r.theme, read_text(v));
      case 1: return assign(r.color_mode, read_text(v));
      default: return assign(r.true_color, read_text(v));
    }
  }
};

template <>
struct Schema<RawInput> {
  static constexpr std::string_view name = "struct RawInput";
  static constexpr std::array<std::string_view, 2> keys{"mouse-capture", "seamless-pane-controls"};
  static Read<void> field(RawInput& r, std::size_t i, const toml::node& v) {
    return i == 0 ? assign(r.mouse_capture, read_boolean(v)) : assign(r.seamless_pane_controls, read_boolean(v));
  }
};

template <>
struct Schema<RawPreview> {
  static constexpr std::string_view name = "struct RawPreview";
  static constexpr std::array<std::string_view, 4> keys{"layout", "scope", "whitespace", "word-wrap"};
  static Read<void> field(RawPreview& r, std::size_t i, const toml::node& v) {
    switch (i) {
      case 0: return assign(r.layout, read_text(v));
      case 1: return assign(r.scope, read_text(v));
      case 2: return assign(r.whitespace, read_text(v));
      // The only boolean of this record; the other three are spellings that are checked during
      // resolving.
      default: return assign(r.word_wrap, read_boolean(v));
    }
  }
};

template <>
struct Schema<RawTrust> {
  static constexpr std::string_view name = "struct RawTrust";
  static constexpr std::array<std::string_view, 1> keys{"repositories"};
  // With a single key the index is always 0, so it is left unnamed.
  static Read<void> field(RawTrust& r, std::size_t, const toml::node& v) {
    return assign(r.repositories, read_texts(v));
  }
};

// Declared ahead of its definition because the RawConfig schema below calls it for the nested
// records.
template <class R>
Read<R> read_record(const toml::node& node);

template <>
struct Schema<RawConfig> {
  static constexpr std::string_view name = "struct RawConfig";
  static constexpr std::array<std::string_view, 5> keys{"appearance", "input", "preview", "keymap", "trust"};
  static Read<void> field(RawConfig& r, std::size_t i, const toml::node& v) {
    switch (i) {
      case 0: return assign(r.appearance, read_record<RawAppearance>(v));
      case 1: return assign(r.input, read_record<RawInput>(v));
      case 2: return assign(r.preview, read_record<RawPreview>(v));
      // The keymap has no Schema, as its keys are free, so unlike its neighbours it cannot be
      // written as an array.
      case 3: return assign(r.keymap, read_keymap(v));
      default: return assign(r.trust, read_record<RawTrust>(v));
    }
  }
};

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
template <std::size_t N>
std::string expected_keys(const std::array<std::string_view, N>& keys) {
  if constexpr (N == 1) {
    return fmt::format("`{}`", keys[0]);
  } else if constexpr (N == 2) {
    return fmt::format("`{}` or `{}`", keys[0], keys[1]);
  } else {
    std::string out = "one of ";
    for (std::size_t i = 0; i < N; ++i) out += fmt::format("{}`{}`", i == 0 ? "" : ", ", keys[i]);
    return out;
  }
}

// Keys that are missing from the table leave their fields empty; no key is required in this form.
template <class R>
Read<R> read_by_key(const toml::table& table) {
  using S = Schema<R>;
  R record{};
  // The table holds its keys in ascending byte order, so with several bad keys the first in
  // that order is the one reported.
  for (const auto& [key, value] : table) {
    const auto* match = std::find(S::keys.begin(), S::keys.end(), key.str());
    // The unknown key is shown at its own place and is not added to the key path. For a bad key
    // inside `preview` the path is just "preview", and the message names the key.
    if (match == S::keys.end()) {
      return std::unexpected(Failure{
          fmt::format("unknown field `{}`, expected {}", key.str(), expected_keys(S::keys)), span_of(key.source()), {}});
    }
    // The offset of the match is the index that `field` expects: `scope` in `preview` is at 1, so
    // field 1 is read.
    if (auto read = S::field(record, static_cast<std::size_t>(match - S::keys.begin()), value); !read) {
      return std::unexpected(through(std::move(read.error()), std::string(key.str()), value));
    }
  }
  return record;
}

// Unlike the table form, the array form needs a value for every key: `input = [true]` fails with
// "invalid length 1, expected struct RawInput with 2 elements". The length is tested only when an
// element is missing, so `input = [1]` reports the wrong kind of its first element instead.
template <class R>
Read<R> read_by_position(const toml::array& array) {
  using S = Schema<R>;
  R record{};
  for (std::size_t i = 0; i < S::keys.size(); ++i) {
    if (i >= array.size()) {
      return std::unexpected(Failure{fmt::format("invalid length {}, expected {} with {} element{}", array.size(), S::name,
                                                 S::keys.size(), S::keys.size() == 1 ? "" : "s"),
                                     span_of(array.source()),
                                     {}});
    }
    if (auto read = S::field(record, i, array[i]); !read) {
      // The step is the key's name, not the position, so the path reads the same as for the table
      // form.
      return std::unexpected(through(std::move(read.error()), std::string(S::keys[i]), array[i]));
    }
  }
  return record;  // elements past the last field are ignored
}

template <class R>
Read<R> read_record(const toml::node& node) {
  if (const auto* table = node.as_table()) return read_by_key<R>(*table);
  if (const auto* array = node.as_array()) return read_by_position<R>(*array);
  return std::unexpected(invalid_type(node, Schema<R>::name));
}

}  // namespace

std::expected<RawConfig, TomlError> parse_raw_config(std::string_view text) {
  auto document = parse_document(text);
  if (!document) return std::unexpected(std::move(document.error()));
  // The root of a document is a table, so read_by_key is called directly and the array form never
  // applies to the whole file.
  auto config = read_by_key<RawConfig>(*document);
  if (!config) {
    auto& failure = config.error();
    std::reverse(failure.keys.begin(), failure.keys.end());
    // The error takes its own copy of the text, because `text` is only a view that may end before
    // the error is shown.
    return std::unexpected(
        TomlError{std::move(failure.message), failure.span, std::move(failure.keys), std::string(text)});
  }
  // The local holds a Failure as its error type while the function returns a TomlError, so the
  // record is moved out by itself.
  return std::move(*config);
}

}  // namespace ovix::config
