#include "git/mutation/mutation_result.hpp"

#include <array>
#include <cstddef>

namespace ovix::git::mutation {

std::string_view mutation_stage_text(MutationStage stage) {
  constexpr std::array<std::string_view, 4> texts = {
      "verifying exact scope",
      "checking generated patch",
      "writing secure commit message",
      "applying mutation",
  };
  const auto index = static_cast<std::size_t>(stage);
  return index < texts.size() ? texts[index] : std::string_view();
}

}  // namespace ovix::git::mutation
