#pragma once

// The environment a child process receives: this process's own environment with recorded
// removals and settings applied. Recording changes starts nothing and cannot fail; the result is
// computed when the child starts, so concurrent children see the same environment.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovix::platform {

class EnvironmentChanges {
 public:
  // Records that `name` is absent from the child's environment (a later set wins).
  void remove(std::string_view name);
  // Records `name=value` for the child (a later remove or set wins).
  void set(std::string_view name, std::string_view value);

  // Names recorded as set or removed, in the order they were first recorded.
  std::vector<std::string> recorded_names() const;
  // The recorded value of `name`: absent when not recorded, an empty optional inside when removed.
  std::optional<std::optional<std::string>> recorded(std::string_view name) const;

  // The final environment as "NAME=VALUE" entries: every entry of `base` whose name is not
  // recorded, in order, then every recorded setting in recording order. Names compare exactly.
  std::vector<std::string> apply(std::span<const std::string_view> base) const;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> changes_;
};

// This process's environment entries ("NAME=VALUE"), in the order the system lists them. The
// views point into the process environment, which ovix never changes.
std::vector<std::string_view> current_environment();

// The name part of an environment entry (everything before the first '=').
std::string_view environment_entry_name(std::string_view entry);

}  // namespace ovix::platform
