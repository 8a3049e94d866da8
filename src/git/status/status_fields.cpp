/*
 * Turns single fields of Git's status records into typed values, looks up a path on disk and folds
 * one status entry into another. The field parsers return a value or a StatusParseError; an empty
 * optional inside a successful result means that Git reported nothing there, which is not an
 * error. The constant letter table serves both directions, from letter to code and back.
 */
#include "git/status/status_fields.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

namespace ovix::git::status {

namespace {

struct CodeLetter {
  char letter;
  ChangeCode code;
};

// Indexed by the code's value.
constexpr std::array<CodeLetter, 7> kCodeLetters{{
    {'A', ChangeCode::Added},
    {'M', ChangeCode::Modified},
    {'D', ChangeCode::Deleted},
    {'R', ChangeCode::Renamed},
    {'C', ChangeCode::Copied},
    {'T', ChangeCode::TypeChanged},
    {'U', ChangeCode::Unmerged},
}};
// change_code_letter uses the code's value as an index, so reordering the enum or the table has to
// fail the build rather than print wrong letters.
static_assert([] {
  for (std::size_t i = 0; i < kCodeLetters.size(); ++i) {
    if (static_cast<std::size_t>(kCodeLetters[i].code) != i) return false;
  }
  return true;
}());

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

char change_code_letter(ChangeCode code) { return kCodeLetters[static_cast<std::size_t>(code)].letter; }

namespace {

// The change code of one XY letter; nothing for `.` and for letters outside the table (tell the
// two apart with `is_change_letter`).
std::optional<ChangeCode> change_code_of(unsigned char letter) {
  for (const auto& entry : kCodeLetters) {
    if (static_cast<unsigned char>(entry.letter) == letter) return entry.code;
  }
  return std::nullopt;
}

bool is_change_letter(unsigned char letter) { return letter == '.' || change_code_of(letter).has_value(); }

}  // namespace

// `.M` gives no index code and Modified for the working tree; `M?` fails and reports the `?`.
std::expected<ChangeCodes, StatusParseError> parse_change_code(std::string_view field) {
  if (field.size() != 2) return std::unexpected(StatusParseError::malformed(kXyField));
  auto x = static_cast<unsigned char>(field[0]);
  auto y = static_cast<unsigned char>(field[1]);
  if (!is_change_letter(x)) return std::unexpected(StatusParseError::unsupported_change_code(x));
  if (!is_change_letter(y)) return std::unexpected(StatusParseError::unsupported_change_code(y));
  return ChangeCodes{change_code_of(x), change_code_of(y)};
}

// Accepts a relative path and keeps its text as given, without normalizing it. `a//b` and `a/./b`
// pass, while `/a`, `./a` and `a/../b` are refused.
std::expected<RepoPath, StatusParseError> parse_path(std::string_view field, PathArena* arena) {
  using Kind = StatusParseError::Kind;
  if (field.starts_with('/')) return std::unexpected(StatusParseError::of(Kind::NonNormalPath));
  bool first = true;
  bool any_name = false;
  std::string_view rest = field;
  while (true) {
    std::size_t slash = rest.find('/');
    std::string_view piece = rest.substr(0, slash);
    if (piece == ".." || (first && piece == ".")) {
      return std::unexpected(StatusParseError::of(Kind::NonNormalPath));
    }
    if (!piece.empty() && piece != ".") any_name = true;
    first = false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // Only an empty field arrives here without a name, since a leading slash and a first `.` were
  // refused above.
  if (!any_name) return std::unexpected(StatusParseError::of(Kind::NonNormalPath));
  return arena != nullptr ? RepoPath(field, *arena) : RepoPath(field);
}

// Reads octal digits: `100644` gives 33188, and a mode of zero gives an empty optional, so callers
// never see a stored zero.
std::expected<std::optional<std::uint32_t>, StatusParseError> parse_mode(std::string_view field) {
  auto invalid = std::unexpected(StatusParseError::of(StatusParseError::Kind::InvalidMode));
  std::string_view digits = field;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
    return invalid;
  }
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
  // Catches values too large for 32 bits, from octal `40000000000` upwards.
  if (ec != std::errc() || end != digits.data() + digits.size()) return invalid;
  if (value == 0) return std::optional<std::uint32_t>{};
  return std::optional<std::uint32_t>{value};
}

std::expected<std::optional<std::string>, StatusParseError> parse_object_id(std::string_view field) {
  // The two lengths are those of SHA-1 and SHA-256 ids in hexadecimal.
  if ((field.size() != 40 && field.size() != 64) || !std::all_of(field.begin(), field.end(), is_hex_digit)) {
    return std::unexpected(StatusParseError::of(StatusParseError::Kind::InvalidObjectId));
  }
  if (field.find_first_not_of('0') == std::string_view::npos) return std::optional<std::string>{};
  return std::optional<std::string>{std::string(field)};
}

// `SC.U` gives a changed commit, no tracked changes and untracked changes; `N...` gives default
// flags. A letter in the wrong place, as in `SM..`, is invalid.
std::expected<SubmoduleFlags, StatusParseError> parse_submodule(std::string_view field) {
  auto invalid = std::unexpected(StatusParseError::of(StatusParseError::Kind::InvalidSubmodule));
  if (field.size() != 4) return invalid;
  if (field == "N...") return SubmoduleFlags{};
  auto flag = [](char c, char letter) -> std::optional<bool> {
    if (c == letter) return true;
    if (c == '.') return false;
    return std::nullopt;
  };
  auto commit = flag(field[1], 'C');
  auto tracked = flag(field[2], 'M');
  auto untracked = flag(field[3], 'U');
  if (field[0] != 'S' || !commit || !tracked || !untracked) return invalid;
  return SubmoduleFlags{*commit, *tracked, *untracked};
}

WorktreePresence worktree_presence(const std::filesystem::path& root, const RepoPath& path, int root_fd) {
  struct stat info {};
  const std::string_view relative = path.native();
  int looked = 0;
  int error = 0;
  // fstatat ignores the descriptor for an absolute path, so such a path, like an empty one, goes
  // through the joined form below, which stays under `root`.
  if (root_fd != -1 && !relative.empty() && relative.front() != '/') {
    // The link itself is examined, not its target, so a dangling symbolic link counts as present;
    // lstat below does the same.
    looked = ::fstatat(root_fd, path.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    error = errno;
  } else {
    std::string joined = root.native();
    joined += '/';
    joined += relative;
    looked = ::lstat(joined.c_str(), &info);
    // Saved at once, because freeing `joined` at the end of this block could change errno.
    error = errno;
  }
  if (looked == 0) return WorktreePresence::Present;
  // ENOTDIR means that a parent of the path is not a directory, so the path cannot exist. Other
  // errors, such as a denied permission, do not tell whether it exists.
  return error == ENOENT || error == ENOTDIR ? WorktreePresence::Missing : WorktreePresence::Unknown;
}

// A value set in `incoming` wins and an unset one keeps what is stored: a stored index code
// Deleted merged with an incoming working-tree code Added keeps both.
void merge_entry(StatusEntry& stored, StatusEntry incoming) {
  if (incoming.index_code) stored.index_code = incoming.index_code;
  if (incoming.worktree_code) stored.worktree_code = incoming.worktree_code;
  if (incoming.conflict) stored.conflict = incoming.conflict;
  if (incoming.original_path) stored.original_path = std::move(incoming.original_path);
  if (incoming.index_id) stored.index_id = std::move(incoming.index_id);
  if (incoming.stages) stored.stages = std::move(incoming.stages);
  if (incoming.index_mode) stored.index_mode = incoming.index_mode;
  if (incoming.worktree_mode) stored.worktree_mode = incoming.worktree_mode;
  // The submodule flags can only be turned on by a merge, never off.
  stored.submodule_commit_changed = stored.submodule_commit_changed || incoming.submodule_commit_changed;
  stored.submodule_tracked_changes = stored.submodule_tracked_changes || incoming.submodule_tracked_changes;
  stored.submodule_untracked_changes = stored.submodule_untracked_changes || incoming.submodule_untracked_changes;
  // Presence has no unset state, so the later entry's value replaces the stored one.
  stored.presence = incoming.presence;
}

}  // namespace ovix::git::status
