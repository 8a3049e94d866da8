#pragma once

// A std::variant whose copy, move, destruction and comparison are compiled once, in the file that
// instantiates them (compiled_variant_members.hpp), instead of in every file that copies a value.
// For variants of many alternatives, such as the action and effect payloads, those members cost
// seconds of compilation per file. Everything else (construction from an alternative, visit,
// get_if, index) is the variant's own.

#include <cstddef>
#include <type_traits>
#include <variant>

namespace ovix::app {

// The index of alternative `T` in variant `V`; naming a type that is not one fails to compile.
template <typename T, typename V>
struct IndexOf;
template <typename T, typename... Ts>
struct IndexOf<T, std::variant<Ts...>> {
  static constexpr std::size_t value = [] {
    constexpr bool same[] = {std::is_same_v<T, Ts>...};
    std::size_t i = 0;
    while (i < sizeof...(Ts) && !same[i]) ++i;
    return i;
  }();
  static_assert(value < sizeof...(Ts), "not an alternative of this variant");
};
template <typename T, typename V>
inline constexpr std::size_t kIndexOf = IndexOf<T, V>::value;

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
