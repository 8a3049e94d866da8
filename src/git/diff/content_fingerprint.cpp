/*
 * Feeds one side's content state to a fresh StableHasher, with a different input shape for each
 * state that can be told apart, so that an absent file and an empty one do not hash the same
 * bytes.
 */
#include "git/diff/content_fingerprint.hpp"

#include "git/diff/stable_hasher.hpp"

namespace ovix::git::diff {

std::optional<std::uint64_t> content_fingerprint(const ContentState& state) {
  StableHasher hasher;
  switch (state.kind()) {
    case ContentState::Kind::Text: {
      const SharedBytes& bytes = std::get<ContentState::Text>(state.value).bytes;
      // A null pointer counts as empty text and hashes as length 0.
      const std::string_view text = bytes ? std::string_view(*bytes) : std::string_view();
      hasher.write_u64(text.size());
      hasher.write_raw(text);
      return hasher.finish();
    }
    case ContentState::Kind::Absent:
      hasher.write_bytes("absent");
      return hasher.finish();
    case ContentState::Kind::TooLarge:
      hasher.write_bytes("too-large");
      // Taking the limit in gives the same oversized side another fingerprint once the limit
      // changes.
      hasher.write_u64(std::get<ContentState::TooLarge>(state.value).limit);
      return hasher.finish();
    case ContentState::Kind::Missing:
    case ContentState::Kind::Error:
    case ContentState::Kind::UnavailableForTarget:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace ovix::git::diff
