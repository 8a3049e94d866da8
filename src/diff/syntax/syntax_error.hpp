#pragma once

// Why a text could not be highlighted. Display texts are exact because users read them; a
// language is named by its enumerator ("Tsx", "Cpp"), not by its display name.

#include <cstdint>
#include <string>
#include <variant>

#include "git/diff/language.hpp"

namespace ovix::diff::syntax {

using git::diff::Language;

struct SyntaxError {
  // "syntax preparation was cancelled"
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };
  // "the {language} highlight query failed to compile: {message}"
  struct QueryCompile {
    Language language = Language::Rust;
    std::string message;
    friend bool operator==(const QueryCompile&, const QueryCompile&) = default;
  };
  // "the {language} parser rejected its bundled grammar"
  struct GrammarRejected {
    Language language = Language::Rust;
    friend bool operator==(const GrammarRejected&, const GrammarRejected&) = default;
  };
  // "the {language} parser returned no tree"
  struct NoTree {
    Language language = Language::Rust;
    friend bool operator==(const NoTree&, const NoTree&) = default;
  };

  std::variant<Cancelled, QueryCompile, GrammarRejected, NoTree> value;

  enum class Kind : std::uint8_t { Cancelled, QueryCompile, GrammarRejected, NoTree };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  std::string display() const;

  friend bool operator==(const SyntaxError&, const SyntaxError&) = default;
};

}  // namespace ovix::diff::syntax
