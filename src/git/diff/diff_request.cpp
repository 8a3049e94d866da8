/*
 * Defines when two requests are the same and how a request enters a hash. Both cover the same four
 * fields, so a field added to one belongs in the other too, or equal requests could hash
 * differently.
 */
#include "git/diff/diff_request.hpp"

#include <algorithm>
#include <type_traits>

namespace ovix::git::diff {

bool operator==(const DiffRequest& a, const DiffRequest& b) {
  auto same_bytes = [](const std::filesystem::path& x, const std::filesystem::path& y) {
    // Path's own == compares element by element and would ignore a repeated separator.
    return x.native() == y.native();
  };
  return std::ranges::equal(a.paths, b.paths, same_bytes) && a.target == b.target &&
         a.context_lines == b.context_lines && a.ignore_whitespace == b.ignore_whitespace;
}

void hash_into(StableHasher& hasher, const DiffTarget& target) {
  // The kind goes first because Worktree and Index write nothing else, and this byte alone keeps
  // them apart. Reordering the variant would change every id.
  hasher.write_u8(static_cast<std::uint8_t>(target.kind()));
  std::visit(
      [&hasher](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, DiffTarget::Commit>) {
          hasher.write_bytes(t.revision);
        } else if constexpr (std::is_same_v<T, DiffTarget::Range>) {
          hasher.write_bytes(t.from);
          hasher.write_bytes(t.to);
        } else if constexpr (std::is_same_v<T, DiffTarget::Stash>) {
          hasher.write_bytes(t.key.revision);
          hasher.write_bytes(t.key.id);
          hasher.write_bytes(t.key.parents);
          hasher.write_bytes(t.key.date);
          hasher.write_bytes(t.key.subject);
          hasher.write_u64(t.key.ordinal);
          hasher.write_optional_bytes(t.base);
        }
      },
      target.value);
}

void hash_into(StableHasher& hasher, const DiffRequest& request) {
  // The count marks where the paths end, so a path cannot be taken for the start of the target.
  hasher.write_u64(request.paths.size());
  for (const auto& path : request.paths) hasher.write_path(path);
  hash_into(hasher, request.target);
  hasher.write_u16(request.context_lines);
  hasher.write_bool(request.ignore_whitespace);
}

}  // namespace ovix::git::diff
