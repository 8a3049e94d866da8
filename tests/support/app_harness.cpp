#include "support/app_harness.hpp"

#include <gtest/gtest.h>

#include "app/action_text.hpp"
#include "app_script/app_script.hpp"
#include "theme/color_depth.hpp"

namespace ovix::test {

AppHarness::AppHarness(const GitRepo& repo, std::uint16_t width, std::uint16_t height)
    : app_(
          app_script::start_app(repo.path(), app_script::startup_config(theme::ColorDepth::TrueColor), width, height)) {
  if (auto loaded = app_script::preload(app_); !loaded) ADD_FAILURE() << "preload: " << loaded.error();
}

std::vector<std::string> AppHarness::apply(const std::vector<std::string>& actions) {
  std::vector<std::string> out;
  for (const auto& line : actions) {
    auto action = app::parse_action(line, app_.stashes);
    if (!action) {
      ADD_FAILURE() << line << ": " << action.error();
      continue;
    }
    for (const auto& effect : app_.apply(std::move(*action))) out.push_back(app::describe(effect));
  }
  return out;
}

std::vector<std::string> AppHarness::fields(const std::vector<std::string>& names) const {
  std::vector<std::string> out;
  for (const auto& name : names) {
    auto lines = app_script::dump_lines(app_, std::span<const std::string>(&name, 1));
    if (!lines) {
      ADD_FAILURE() << lines.error();
      continue;
    }
    out.insert(out.end(), lines->begin(), lines->end());
  }
  return out;
}

void expect_update(const UpdateCase& c) {
  SCOPED_TRACE(c.what);
  GitRepo repo;
  if (c.fixture) c.fixture(repo);
  AppHarness harness(repo);
  EXPECT_EQ(harness.apply(c.actions), c.effects);
  std::vector<std::string> names;
  for (const auto& field : c.fields) names.push_back(field.substr(0, field.find('=')));
  EXPECT_EQ(harness.fields(names), c.fields);
}

}  // namespace ovix::test
