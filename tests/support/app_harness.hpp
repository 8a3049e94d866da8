#pragma once

// An application record on a throw-away repository, loaded as the probe's --preload loads it
// (a refresh and the real loads), driven by actions written as `app::describe` writes them.
// Effects and fields come back as the probe prints them, so update tests are tables of (fixture,
// actions, effects, fields).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app_script/app_script.hpp"
#include "support/git_repo.hpp"

namespace ovix::test {

class AppHarness {
 public:
  // Fails the test when the repository load fails.
  explicit AppHarness(const GitRepo& repo, std::uint16_t width = 80, std::uint16_t height = 24);

  app::App& app() { return app_; }

  // Runs each line in turn: an action, or a probe command (`!perform`, `!answer ...`, `!sh ...`).
  // Gives the `describe` lines of the effects, in order; a result applied by a command comes
  // first as `< ` and its own line. A line that does not run fails the test.
  std::vector<std::string> apply(const std::vector<std::string>& lines);

  // `name=value` of each named field, as `!dump` prints it.
  std::vector<std::string> fields(const std::vector<std::string>& names) const;

  // The effects waiting to be performed, as `describe` writes them.
  std::vector<std::string> pending() const;

 private:
  app::App app_;
  std::unique_ptr<app_script::ScriptRunner> runner_;
};

// One row of an update table: the repository as `fixture` leaves it, the lines run on its loaded
// record, the effects they give and the fields afterwards.
struct UpdateCase {
  std::string what;
  std::function<void(GitRepo&)> fixture;
  std::vector<std::string> actions;
  std::vector<std::string> effects;
  std::vector<std::string> fields;  // `name=value`
};

void expect_update(const UpdateCase& c);

// The names of `describe` lines of effects, without their arguments.
std::vector<std::string> effect_names(const std::vector<std::string>& effects);

// The fields named in `expected` (`name=value` lines) as the record has them now.
std::vector<std::string> fields_like(const AppHarness& harness, const std::vector<std::string>& expected);

}  // namespace ovix::test
