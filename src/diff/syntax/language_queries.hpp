#pragma once

// What each language is highlighted with: a grammar and a query text composed from the grammar
// packages' published queries and our own additions. The texts are composed afresh at every
// call; compiling them is the cache's business (highlight_cache.hpp).

#include <optional>
#include <string>
#include <string_view>

#include "git/diff/language.hpp"

struct TSLanguage;

namespace ovix::diff::syntax {

using git::diff::Language;

struct LanguageQueries {
  // One grammar and its query text.
  struct Layer {
    const TSLanguage* grammar = nullptr;  // none when no grammar is built in (Ini, Cmake)
    std::string query;
  };

  Layer main;                         // for Markdown the block structure
  std::optional<Layer> inline_layer;  // Markdown only: the inline text inside blocks
};

// Never fails; Ini and Cmake come back without a grammar and with an empty query text, since no
// package we can build from carries their grammar sources.
LanguageQueries highlight_config_for_language(Language language);

// The CMake published query made fit for our predicates and capture names: "#lua-match?"
// becomes "#match?", the Lua pattern for all capitals becomes a regular expression, and the
// " @spell" and " @nospell" captures go. Kept for the day a CMake grammar is built in.
std::string rewrite_cmake_query(std::string_view published);

}  // namespace ovix::diff::syntax
