/*
 * Keeps an ordered list of names with optional values, where an empty value stands for a removal,
 * and merges it into a base environment on request. Setting and removing both look the name up
 * first and overwrite its pair, so a name occurs at most once and keeps its first position.
 */
#include "platform/environment.hpp"

#include <algorithm>

extern char** environ;

namespace ovix::platform {

namespace {

template <typename Changes>
auto find_change(Changes& changes, std::string_view name) {
  return std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; });
}

}  // namespace

void EnvironmentChanges::remove(std::string_view name) {
  auto it = find_change(changes_, name);
  if (it == changes_.end()) {
    changes_.emplace_back(std::string(name), std::nullopt);
  } else {
    // The pair stays, with its value emptied: its presence is what makes apply drop the inherited
    // entry.
    it->second.reset();
  }
}

void EnvironmentChanges::set(std::string_view name, std::string_view value) {
  auto it = find_change(changes_, name);
  if (it == changes_.end()) {
    changes_.emplace_back(std::string(name), std::string(value));
  } else {
    it->second = std::string(value);
  }
}

std::vector<std::string> EnvironmentChanges::recorded_names() const {
  std::vector<std::string> names;
  names.reserve(changes_.size());
  for (const auto& c : changes_) names.push_back(c.first);
  return names;
}

std::optional<std::optional<std::string>> EnvironmentChanges::recorded(std::string_view name) const {
  auto it = find_change(changes_, name);
  if (it == changes_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> EnvironmentChanges::apply(std::span<const std::string_view> base) const {
  std::vector<std::string> out;
  out.reserve(base.size() + changes_.size());
  for (std::string_view entry : base) {
    // With PATH recorded, a base entry PATH=/bin is dropped here whether PATH was set or removed;
    // the loop below adds it back only when set.
    if (find_change(changes_, environment_entry_name(entry)) == changes_.end()) out.emplace_back(entry);
  }
  for (const auto& [name, value] : changes_) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

std::vector<std::string_view> current_environment() {
  std::vector<std::string_view> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
  return entries;
}

std::string_view environment_entry_name(std::string_view entry) {
  // Without an '=', find gives npos and the whole entry counts as the name.
  return entry.substr(0, entry.find('='));
}

}  // namespace ovix::platform
