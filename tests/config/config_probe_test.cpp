// The probe's `config` subcommand: load, trust and preview saves as a reviewer runs them.
#include <gtest/gtest.h>

#include "config/repository_config.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::config {
namespace {

namespace fs = std::filesystem;

// Runs the probe binary as a child process and compares what it prints and how it exits. Each test
// starts with a fresh temporary directory holding a repository with its own .ovix.toml, and no
// user config yet. A test hands probe() the subcommand's arguments and a value for OVIX_CONFIG,
// then checks the captured text. State passes from one probe run to the next only through
// config.toml in that directory, so the order of runs inside a test matters.
class ConfigProbe : public ::testing::Test {
 protected:
  ConfigProbe() {
    // The value is the opposite of the built-in default, so the "input:" line of the output tells
    // whether the repository file was applied.
    dir_.write("repo/.ovix.toml", "[input]\nmouse-capture = false\n");
    // Expected texts use the canonical path because the probe prints that one, while the tests
    // pass the plain dir_ spelling on the command line.
    repo_ = canonical_repository_path(dir_ / "repo")->string();
  }
  // Runs the probe with OVIX_CONFIG set for the child only (nothing: left unset).
  test::Captured probe(std::vector<std::string> args, std::optional<std::string> ovix_config) const {
    std::vector<std::string> argv{"/usr/bin/env"};
    // env reads NAME=value words only before the program name, so this has to precede the tool's
    // path. An empty string still adds an assignment, with an empty value, and so differs from
    // nullopt.
    if (ovix_config) argv.push_back("OVIX_CONFIG=" + *ovix_config);
    argv.push_back(test::tool("ovix-git-probe").string());
    argv.insert(argv.end(), args.begin(), args.end());
    return test::capture(argv);
  }
  // Only names the path; the file appears once a test or the probe writes it.
  std::string user() const { return (dir_ / "config.toml").string(); }

  test::TempDir dir_;
  std::string repo_;
};

TEST_F(ConfigProbe, LoadTrustAndLoadAgain) {
  // An ignored repository file is no failure for load, which still exits with 0.
  const auto untrusted = probe({"config", "load", "--repo", (dir_ / "repo").string()}, user());
  EXPECT_EQ(untrusted.exit_code, 0);
  const std::string file = repo_ + "/.ovix.toml";
  // The full text is compared, so line order counts too. The doubled backslashes expect the middle
  // dot as the escaped text of its two UTF-8 bytes, not as the character itself.
  EXPECT_EQ(untrusted.out,
            "user_path: " + user() + "\n"
            "user_status: Missing\n"
            "repository_config: Untrusted repository=" + repo_ + " file=" + file + " trust_possible=true\n"
            "theme: terminal depth=true-color\n"
            "color_mode: auto\n"
            "input: mouse-capture=true seamless-pane-controls=true\n"
            "preview: layout=unified scope=patch whitespace=exact word-wrap=false\n"
            "diagnostic: Warning repository config " + file + ": source was ignored because exact canonical "
            "repository " + repo_ + " is not allowlisted\n"
            "diagnostic: Info user config " + user() + ": file is missing; built-in defaults are active\n"
            "status: UNTRUSTED \\xc2\\xb7 " + file + " ignored for exact canonical repo " + repo_ +
            " \\xc2\\xb7 t/Trust applies only this path\n");

  const auto trusted = probe({"config", "trust", (dir_ / "repo").string(), "--depth", "ansi-16"}, user());
  EXPECT_EQ(trusted.exit_code, 0);
  // Trusting created the user file (Missing became Loaded) and the repository's
  // mouse-capture=false now takes effect. The --depth argument shows up in the theme line only.
  EXPECT_EQ(trusted.out,
            "user_path: " + user() + "\n"
            "user_status: Loaded\n"
            "repository_config: Applied repository=" + repo_ + " file=" + file + "\n"
            "theme: terminal depth=ansi-16\n"
            "color_mode: auto\n"
            "input: mouse-capture=false seamless-pane-controls=true\n"
            "preview: layout=unified scope=patch whitespace=exact word-wrap=false\n"
            "status: none\n");

  // A separate process without --repo can know the repository only from the saved user file, so
  // this proves that the trust was persisted.
  const auto again = probe({"config", "load"}, user());
  EXPECT_EQ(again.out.substr(0, again.out.find('\n') + 1), "trusted: \"" + repo_ + "\"\n");
}

TEST_F(ConfigProbe, SavePreview) {
  // The values are positional: layout, scope, whitespace, word-wrap. The last is written as a bare
  // TOML boolean, the others as quoted strings.
  const auto saved = probe({"config", "save-preview", "intraline", "whole-file", "exact", "true"}, user());
  EXPECT_EQ(saved.exit_code, 0);
  EXPECT_EQ(saved.out, "saved: " + user() + "\n");
  EXPECT_EQ(dir_.read("config.toml"),
            "[preview]\nlayout = \"intraline\"\nscope = \"whole-file\"\nwhitespace = \"exact\"\nword-wrap = true\n");

  // With an invalid layout already in the file, a save has to be refused instead of replacing the
  // user's text.
  dir_.write("config.toml", "[preview]\nlayout = \"wide\"\n");
  const auto refused = probe({"config", "save-preview", "unified", "patch", "exact", "false"}, user());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out,
            "error: could not atomically persist preview preferences: user config is unreadable or invalid\n");
  // The load still complains about "wide", so the refused save left the bad value in place.
  const auto loaded = probe({"config", "load"}, user());
  EXPECT_NE(loaded.out.find("status: user config " + user() +
                            ": preview.layout has invalid value \"wide\"; expected unified or intraline; built-in "
                            "defaults are active\n"),
            std::string::npos)
      << loaded.out;

  const auto no_path = probe({"config", "save-preview", "unified", "patch", "exact", "false"}, "");
  EXPECT_EQ(no_path.out, "error: no writable platform user-config path is available\n");
  // A bad value on the command line exits with 2, a save that was refused with 1.
  const auto bad_usage = probe({"config", "save-preview", "wide", "patch", "exact", "false"}, user());
  EXPECT_EQ(bad_usage.exit_code, 2);
}

TEST_F(ConfigProbe, TheDefaultLocationFollowsTheEnvironment) {
  // The expected path is built from XDG_CONFIG_HOME, so the test run needs that variable set.
  const auto loaded = probe({"config", "load"}, std::nullopt);
  EXPECT_EQ(loaded.out.substr(0, loaded.out.find('\n')),
            "user_path: " + (fs::path(std::getenv("XDG_CONFIG_HOME")) / "ovix/config.toml").string());
  // An empty OVIX_CONFIG means no user path at all; it does not fall back to the default location.
  const auto none = probe({"config", "load"}, "");
  EXPECT_NE(none.out.find("status: user config path: no platform user-config path is available; built-in defaults "
                          "are active\n"),
            std::string::npos)
      << none.out;
}

}  // namespace
}  // namespace ovix::config
