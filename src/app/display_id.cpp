/*
 * Shortens object ids for display without splitting a UTF-8 character, and builds the HEAD and
 * conflict stage texts from those short ids.
 */
#include "app/display_id.hpp"

#include <variant>

#include "git/ref_name.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

bool has_short_id(std::string_view id) {
  return id.size() >= kShortIdLength && platform::is_utf8_boundary(id, kShortIdLength);
}

std::string_view short_id(std::string_view id) {
  if (id.size() > kShortIdLength && platform::is_utf8_boundary(id, kShortIdLength)) return id.substr(0, kShortIdLength);
  return id;
}

std::string stage_ids_text(const git::status::UnmergedStages& stages) {
  std::string out;
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (i > 0) out += ' ';
    // Array positions start at 0 but stages at 1, so an entry with only its second stage present
    // gives "1:- 2:abc1234 3:-".
    out += std::to_string(i + 1) + ":";
    out += stages[i] ? short_id(stages[i]->id) : std::string_view("-");
  }
  return out;
}

std::string head_label(const git::repository::HeadState& head) {
  using git::repository::HeadState;
  if (const auto* detached = std::get_if<HeadState::Detached>(&head.value)) return std::string(short_id(detached->id));
  return git::shown_ref_name(head.branch_name().value_or(""));
}

}  // namespace ovix::app
