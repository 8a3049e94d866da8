/*
 * Instantiates the effect payload variant's members and appends effects by moving them.
 */
#include "app/effect.hpp"

#include "app/compiled_variant_members.hpp"

namespace ovix::app {

template struct CompiledVariant<effects::Payloads>;

void push_effect(Effects& list, Effect effect) { list.push_back(std::move(effect)); }

}  // namespace ovix::app
