#pragma once

// A std::variant whose copy, move, destruction and comparison are compiled once, in the file that
// instantiates them (compiled_variant_members.hpp), instead of in every file that copies a value.
// For variants of many alternatives, such as the action and effect payloads, those members cost
// seconds of compilation per file. Everything else (construction from an alternative, visit,
// get_if, index) is the variant's own.

#include <variant>

namespace ovix::app {

template <typename V>
struct CompiledVariant : V {
  using Variant = V;
  using V::V;
  using V::operator=;

  CompiledVariant() = default;
  CompiledVariant(const CompiledVariant& other);
  CompiledVariant(CompiledVariant&& other) noexcept;
  CompiledVariant& operator=(const CompiledVariant& other);
  CompiledVariant& operator=(CompiledVariant&& other) noexcept;
  ~CompiledVariant();

  bool operator==(const CompiledVariant& other) const;
};

}  // namespace ovix::app
