/*
 * Runs scripted lines against an app record and turns what they print into plain strings that
 * tests can compare. The constructor preloads the record, so later calls act on loaded state. A
 * line or field name that fails is recorded as a non-fatal test failure and skipped, so the rest
 * still run.
 */
#include "support/app_harness.hpp"

#include <gtest/gtest.h>

#include "app_script/action_text.hpp"
#include "theme/color_depth.hpp"

namespace ovix::test {

// The runner is built from app_, so app_ must stay declared before runner_ in the class.
AppHarness::AppHarness(const GitRepo& repo, std::uint16_t width, std::uint16_t height)
    : app_(app_script::start_app(repo.path(), app_script::startup_config(theme::ColorDepth::TrueColor), width,
                                 height)),
      runner_(std::make_unique<app_script::ScriptRunner>(app_)) {
  if (auto loaded = app_script::preload(*runner_); !loaded) ADD_FAILURE() << "preload: " << loaded.error();
}

std::vector<std::string> AppHarness::apply(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    auto printed = runner_->run_line(line);
    if (!printed) {
      ADD_FAILURE() << line << ": " << printed.error();
      continue;
    }
    for (const auto& l : *printed) {
      // Dropping "(no effects)" lets a line without effects match an empty expected list.
      if (l.starts_with("> ") || l == "(no effects)") continue;
      if (l.starts_with("#")) {
        // "#2 Load(x)" becomes "Load(x)". With no space, npos + 1 wraps to 0 and the whole line is
        // kept.
        out.push_back(l.substr(l.find(' ') + 1));
      } else {
        out.push_back(l);
      }
    }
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

std::vector<std::string> AppHarness::pending() const {
  std::vector<std::string> out;
  for (const auto& effect : runner_->pending()) out.push_back(app::describe(effect));
  return out;
}

void expect_update(const UpdateCase& c) {
  SCOPED_TRACE(c.what);
  GitRepo repo;
  if (c.fixture) c.fixture(repo);
  AppHarness harness(repo);
  EXPECT_EQ(harness.apply(c.actions), c.effects);
  std::vector<std::string> names;
  // Cutting at the first '=' keeps values that contain one intact: "a=b=c" asks for "a".
  for (const auto& field : c.fields) names.push_back(field.substr(0, field.find('=')));
  EXPECT_EQ(harness.fields(names), c.fields);
}

std::vector<std::string> effect_names(const std::vector<std::string>& effects) {
  std::vector<std::string> out;
  // A line without '(' is kept whole, since substr stops at the end for npos.
  for (const auto& e : effects) out.push_back(e.substr(0, e.find('(')));
  return out;
}

std::vector<std::string> fields_like(const AppHarness& harness, const std::vector<std::string>& expected) {
  std::vector<std::string> names;
  for (const auto& field : expected) names.push_back(field.substr(0, field.find('=')));
  return harness.fields(names);
}

}  // namespace ovix::test
