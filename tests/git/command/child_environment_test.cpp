/*
 * Runs sample environment entries through configure_environment and checks what a Git child
 * process would receive. child_environment collects the changes, applies them to the same base
 * list and turns the result into a map, so tests can look names up. One test checks a whole
 * environment in both interactive modes, and the other checks the name rule of is_removed_family
 * by itself.
 */
#include "git/command/child_environment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace ovix::git::command {
namespace {

std::map<std::string, std::string> child_environment(const std::vector<std::string_view>& base, bool interactive) {
  platform::EnvironmentChanges changes;
  configure_environment(changes, interactive, base);
  std::map<std::string, std::string> out;
  for (const auto& entry : changes.apply(base)) {
    // Splits at the first '='. For an entry without one, eq is npos and eq + 1 wraps to 0, so the
    // whole entry becomes both name and value; this is why NOEQUALS is expected to map to itself.
    auto eq = entry.find('=');
    // A name may come out once: if the inherited LANG stayed beside the fixed one, emplace would
    // refuse the second and the check would fail.
    EXPECT_TRUE(out.emplace(entry.substr(0, eq), entry.substr(eq + 1)).second) << "twice: " << entry;
  }
  return out;
}

// Mixes names that must go, some in lower or mixed case, with near misses such as GIT_TRAC and
// GIT_CONFIG_COUNTER that must stay.
const std::vector<std::string_view> kUserEnvironment = {
    "PATH=/usr/bin:/bin",
    "HOME=/home/u",
    "GIT_AUTHOR_NAME=Kept Author",
    "GIT_DIR=/elsewhere/.git",
    "git_dir=/elsewhere/.git",
    "Git_Index_File=/tmp/other-index",
    "GIT_WORK_TREE=/elsewhere",
    "GIT_INDEX_FILE=/tmp/index",
    "GIT_CONFIG_COUNT=1",
    "GIT_CONFIG_KEY_0=core.pager",
    "GIT_CONFIG_VALUE_0=less",
    "git_config_key_1=core.editor",
    "Git_Config_Value_1=vi",
    "GIT_CONFIG_COUNTER=stays",
    "GIT_TRACE=1",
    "GIT_TRACE2_EVENT=/tmp/t",
    "git_trace_packet=1",
    "GIT_TRAC=stays",
    "PAGER=less",
    "GIT_PAGER=less -R",
    "GIT_SSH_COMMAND=ssh -i key",
    "GIT_SSH=plink",
    "GIT_ASKPASS=/bin/askpass",
    "SSH_ASKPASS=/bin/askpass",
    "LANG=de_DE.UTF-8",
    "NOEQUALS",
};

TEST(ChildEnvironment, RemovesRedirectionsAndSetsFixedValues) {
  for (bool interactive : {false, true}) {
    SCOPED_TRACE(interactive ? "interactive" : "non-interactive");
    auto env = child_environment(kUserEnvironment, interactive);
    for (const char* gone : {"GIT_DIR", "git_dir", "Git_Index_File", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_CONFIG_COUNT", "GIT_CONFIG_KEY_0",
                             "GIT_CONFIG_VALUE_0", "git_config_key_1", "Git_Config_Value_1", "GIT_TRACE",
                             "GIT_TRACE2_EVENT", "git_trace_packet", "GIT_SSH", "GIT_ASKPASS", "SSH_ASKPASS"}) {
      EXPECT_FALSE(env.contains(gone)) << gone;
    }
    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"PATH", "/usr/bin:/bin"},
             {"HOME", "/home/u"},
             {"GIT_AUTHOR_NAME", "Kept Author"},
             {"GIT_CONFIG_COUNTER", "stays"},
             {"GIT_TRAC", "stays"},
             {"NOEQUALS", "NOEQUALS"},
             {"GIT_OPTIONAL_LOCKS", "0"},
             {"GIT_PAGER", "cat"},
             {"PAGER", "cat"},
             {"LC_ALL", "C"},
             {"LANG", "C"},
             {"SSH_ASKPASS_REQUIRE", "never"},
             {"GIT_TERMINAL_PROMPT", interactive ? "1" : "0"},
             {"GCM_INTERACTIVE", interactive ? "Always" : "Never"},
         }) {
      ASSERT_TRUE(env.contains(name)) << name;
      EXPECT_EQ(env.at(name), value) << name;
    }
    // The user's GIT_SSH_COMMAND is dropped in both modes, but a fixed replacement is set just for
    // the non-interactive one, where ssh must not stop to ask.
    if (interactive) {
      EXPECT_FALSE(env.contains("GIT_SSH_COMMAND"));
      EXPECT_FALSE(env.contains("GIT_SSH_VARIANT"));
    } else {
      EXPECT_EQ(env.at("GIT_SSH_COMMAND"), "ssh -oBatchMode=yes");
      EXPECT_EQ(env.at("GIT_SSH_VARIANT"), "ssh");
    }
  }
}

// Case is ignored throughout. GIT_CONFIG_COUNT has to match as a whole name, while
// GIT_CONFIG_KEY_, GIT_CONFIG_VALUE_ and GIT_TRACE match as prefixes, so GIT_CONFIG_COUNT2 stays
// and GIT_CONFIG_KEY_17 goes.
TEST(ChildEnvironment, RemovedFamilies) {
  struct Case {
    const char* name;
    bool removed;
  } cases[] = {
      {"GIT_CONFIG_COUNT", true},  {"git_config_count", true},   {"GIT_CONFIG_COUNT2", false},
      {"GIT_CONFIG_KEY_", true},   {"GIT_CONFIG_KEY_17", true},  {"GIT_CONFIG_VALUE_x", true},
      {"GIT_CONFIG_KEY", false},   {"GIT_TRACE", true},          {"Git_Trace_Setup", true},
      {"GIT_TRAC", false},         {"", false},                  {"XGIT_TRACE", false},
      {"GIT_TRACE\xff", true},     {"GIT_CONFIG", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_removed_family(c.name), c.removed) << c.name;
}

}  // namespace
}  // namespace ovix::git::command
