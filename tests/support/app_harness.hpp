#pragma once

// An application record on a throw-away repository, loaded as the probe's --preload loads it,
// driven by actions written as `app::describe` writes them. Effects and fields come back as the
// probe prints them, so update tests are tables of (fixture, actions, effects, fields).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "support/git_repo.hpp"

namespace ovix::test {

class AppHarness {
 public:
  // Fails the test when a loader fails.
  explicit AppHarness(const GitRepo& repo, std::uint16_t width = 80, std::uint16_t height = 24);

  app::App& app() { return app_; }

  // Applies each action in turn; the `describe` lines of all their effects, in order. A line that
  // does not parse fails the test and applies nothing.
  std::vector<std::string> apply(const std::vector<std::string>& actions);

  // `name=value` of each named field, as `!dump` prints it.
  std::vector<std::string> fields(const std::vector<std::string>& names) const;

 private:
  app::App app_;
};

// One row of an update table: the repository as `fixture` leaves it, the actions applied to its
// loaded record, the effects they give and the fields afterwards.
struct UpdateCase {
  std::string what;
  std::function<void(GitRepo&)> fixture;
  std::vector<std::string> actions;
  std::vector<std::string> effects;
  std::vector<std::string> fields;  // `name=value`
};

void expect_update(const UpdateCase& c);

}  // namespace ovix::test
