#pragma once

// The members of CompiledVariant; included only by the file that instantiates them for one variant
// (`template struct CompiledVariant<...>;`).

#include <type_traits>

#include "app/compiled_variant.hpp"

namespace ovix::app {

template <typename V>
CompiledVariant<V>::CompiledVariant(const CompiledVariant& other) = default;
template <typename V>
CompiledVariant<V>::CompiledVariant(CompiledVariant&& other) noexcept = default;
template <typename V>
CompiledVariant<V>& CompiledVariant<V>::operator=(const CompiledVariant& other) = default;
template <typename V>
CompiledVariant<V>& CompiledVariant<V>::operator=(CompiledVariant&& other) noexcept = default;
template <typename V>
CompiledVariant<V>::~CompiledVariant() = default;
template <typename V>
bool CompiledVariant<V>::operator==(const CompiledVariant& other) const {
  static_assert(std::is_nothrow_move_constructible_v<V> && std::is_nothrow_move_assignable_v<V>,
                "the moves are declared noexcept");
  return static_cast<const V&>(*this) == static_cast<const V&>(other);
}

}  // namespace ovix::app
