#pragma once

// The highlight query files compiled into the binary: the grammar packages' published queries
// and our own additions (queries/). The build generates the texts from the files themselves.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ovix::diff::syntax {

enum class EmbeddedQuery : std::uint8_t {
  // Published by the grammar packages.
  Rust,
  JavaScript,
  TypeScript,
  Java,
  C,
  Cpp,
  MarkdownBlock,
  MarkdownInline,
  Toml,
  Json,
  Yaml,
  Python,
  Html,
  Xml,
  Powershell,
  Bash,
  Css,
  Scss,
  // Ours.
  OurMarkdownBlock,
  OurMarkdownInline,
  OurEnv,
  OurGroovy,
};
inline constexpr std::size_t kEmbeddedQueryCount = 22;
static_assert(static_cast<std::size_t>(EmbeddedQuery::OurGroovy) + 1 == kEmbeddedQueryCount);

// The file's bytes, exactly.
std::string_view embedded_query(EmbeddedQuery query);

}  // namespace ovix::diff::syntax
