/*
 * Turns each kind of acquisition error into the one line users read. display() picks the
 * alternative by kind(): errors from lower layers bring their own text, and the helpers above it
 * build the texts that need names, counts or sizes.
 */
#include "git/diff/diff_error.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "platform/quoted_text.hpp"

namespace ovix::git::diff {

namespace {

std::string held_back_text(const DiffError::FiltersHeldBack& held) {
  std::string filters;
  for (const std::string& name : held.filters) {
    if (!filters.empty()) filters += ", ";
    filters += platform::quoted_text(name);
  }
  // front() on an empty vector is undefined, so an empty list gives an empty name instead.
  const std::string first = held.paths.empty() ? std::string() : platform::quoted_text(held.paths.front().native());
  // The way out first and the names last, so a narrow pane cuts only names.
  const std::string more = held.paths.size() <= 1 ? std::string() : fmt::format(" and {} more", held.paths.size() - 1);
  return fmt::format("Preview held back (t trusts): {} {} for {}{}", held.filters.size() == 1 ? "filter" : "filters",
                     filters, first, more);
}

std::string missing_text(const DiffError::NotInPartialClone& missing) {
  // The path is preferred because it tells the user which file is affected; the object id stands
  // in when no path is known.
  const std::string what =
      missing.path ? platform::quoted_text(missing.path->native()) : "Object " + platform::quoted_text(missing.object);
  return what + " is not in this partial clone; trust the repository (t) to let Git fetch it.";
}

// "900 bytes", "4 KiB", "1.5 GiB", "10 GiB": to the nearest tenth, the tenth left out when it is 0.
std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} bytes", bytes);
  constexpr std::array<std::string_view, 3> kUnits{"KiB", "MiB", "GiB"};
  std::size_t unit = 0;
  double value = static_cast<double>(bytes) / 1024;
  // Stops at the last unit, so 5,120 GiB stays in GiB instead of indexing past the array.
  while (unit + 1 < kUnits.size() && value >= 1024) {
    value /= 1024;
    ++unit;
  }
  std::string number = fmt::format("{:.1f}", value);
  // 1,536 bytes become "1.5" and stay so; 4,096 become "4.0" and are cut to "4".
  if (number.ends_with(".0")) number.resize(number.size() - 2);
  return fmt::format("{} {}", number, kUnits[unit]);
}

}  // namespace

std::string DiffError::display() const {
  // kind() is the variant's index, so each std::get below is valid only while the enumerators keep
  // the order of the alternatives.
  switch (kind()) {
    case Kind::Worktree: return std::get<Worktree>(value).error.display();
    case Kind::Git: return std::get<Git>(value).error.display();
    case Kind::Patch:
      return fmt::format("Git returned a malformed patch: {}", diff::display(std::get<Patch>(value).error));
    case Kind::RepositoryChanged: return std::string(kRepositoryChangedText);
    case Kind::FiltersHeldBack: return held_back_text(std::get<FiltersHeldBack>(value));
    case Kind::NotInPartialClone: return missing_text(std::get<NotInPartialClone>(value));
    case Kind::TooLarge: {
      const auto& large = std::get<TooLarge>(value);
      return fmt::format("{} is too large to preview ({})", platform::quoted_text(large.path.native()),
                         size_text(large.size));
    }
  }
  // Reached only when the variant holds no value, whose index matches no enumerator.
  return {};
}

}  // namespace ovix::git::diff
