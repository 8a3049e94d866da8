/*
 * Checks the command line at two levels. Most tests call parse_command_line directly and look at
 * which alternative comes back: a parsed path, a usage error, or an answer for help and version.
 * The last test runs the real program and checks how those outcomes become exit status, standard
 * output and standard error.
 */
#include "config/cli.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "support/process.hpp"

namespace ovix::config {
namespace {

// Puts a program path in front, because the parser expects argv[0] there as main receives it. The
// full path matters to the help test, which requires that only its last part is shown.
CliParse parse(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/local/bin/ovix");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

// The path is neither resolved nor cleaned up: ".." stays "..". No argument yields no path at all,
// which is different from an empty one.
TEST(CommandLine, PathIsKeptAsGiven) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> repo;
  } cases[] = {{{}, std::nullopt}, {{".."}, ".."}, {{"some/rel"}, "some/rel"}, {{"/abs path"}, "/abs path"}};
  for (const auto& c : cases) {
    auto parsed = parse(c.args);
    ASSERT_TRUE(std::holds_alternative<Cli>(parsed));
    const auto& cli = std::get<Cli>(parsed);
    // Compared before the value, so a path that appears or vanishes unexpectedly stops the test
    // before the dereference below.
    ASSERT_EQ(cli.repo.has_value(), c.repo.has_value());
    if (c.repo) {
      EXPECT_EQ(cli.repo->string(), *c.repo);
    }
  }
}

TEST(CommandLine, UsageErrors) {
  // Help and version answer only when asked for exactly: clustered or given a value, they are
  // as wrong as any unknown argument, wherever they stand.
  for (auto args : std::vector<std::vector<const char*>>{{"a", "b"},
                                                         {"--verbose"},
                                                         {""},
                                                         {"-x"},
                                                         {"-Vx"},
                                                         {"-hV"},
                                                         {"-xh"},
                                                         {"--help=x"},
                                                         {"--version=1"},
                                                         {"--version="},
                                                         {".", "-Vh"},
                                                         {"-V", "--help=x"}}) {
    // A correct flag does not excuse a later mistake: "-V" alone would print the version, but "-V"
    // followed by "--help=x" is still an error.
    auto parsed = parse(args);
    ASSERT_TRUE(std::holds_alternative<CliUsageError>(parsed)) << args[0];
    const std::string& text = std::get<CliUsageError>(parsed).text;
    // The messages vary in the middle only; the prefix and the closing hint are common to the
    // rows.
    EXPECT_TRUE(text.starts_with("error: ")) << text;
    EXPECT_TRUE(text.ends_with("\n\nFor more information, try '--help'.\n")) << text;
  }
  // The wording is fixed for two cases. A flag given a value is named without that value, while an
  // unknown cluster is quoted whole, as '-Vx'.
  EXPECT_EQ(std::get<CliUsageError>(parse({"--help=x"})).text,
            "error: unexpected value for '--help'\n\nFor more information, try '--help'.\n");
  EXPECT_EQ(std::get<CliUsageError>(parse({"-Vx"})).text,
            "error: unexpected argument '-Vx' found\n\nFor more information, try '--help'.\n");
  // After "--" everything is the path.
  auto path = parse({"--", "-hV"});
  ASSERT_TRUE(std::holds_alternative<Cli>(path));
  EXPECT_EQ(std::get<Cli>(path).repo, std::filesystem::path("-hV"));
}

TEST(CommandLine, HelpNamesTheProgramByItsFileName) {
  auto parsed = parse({"--help"});
  ASSERT_TRUE(std::holds_alternative<CliAnswer>(parsed));
  const auto& text = std::get<CliAnswer>(parsed).text;
  for (const char* needle : {"A fast, Git-first terminal interface", "Usage: ovix", "[PATH]",
                             "Repository working tree to open", "-h,--help", "Print help", "-V,--version",
                             "Print version"}) {
    EXPECT_NE(text.find(needle), std::string::npos) << needle;
  }
  // Guards against printing argv[0] as it was given.
  EXPECT_EQ(text.find("/usr/local/bin"), std::string::npos);
}

// The real binary: streams and exit statuses as a shell sees them.
TEST(CommandLine, BinaryExitStatusesAndStreams) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;   // a fragment expected on standard output ("" = must be empty)
    bool err_empty;
  } cases[] = {
      {{"-V"}, 0, "ovix 0.5.0\n", true},
      {{"--version"}, 0, "ovix 0.5.0\n", true},
      {{"--help"}, 0, "Repository working tree to open", true},
      {{"-h"}, 0, "A fast, Git-first terminal interface", true},
      {{"a", "b"}, 2, "", false},
      {{"--verbose"}, 2, "", false},
      {{"-Vx"}, 2, "", false},
      {{"-hV"}, 2, "", false},
      {{"--help=x"}, 2, "", false},
      {{"--version=1"}, 2, "", false},
      {{""}, 2, "", false},
      // Not on a terminal (the streams are pipes): a silent success.
      {{"."}, 0, "", true},
      {{}, 0, "", true},
  };
  // The arguments follow the binary's path, so a row without arguments is reported under that path
  // in failure messages.
  for (const auto& c : cases) {
    std::vector<std::string> argv{test::ovix_binary().string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = test::capture(argv);
    EXPECT_EQ(r.exit_code, c.exit_code) << argv.back();
    // An empty fragment needs its own branch, because searching for "" succeeds in whatever was
    // printed and would hide unwanted output.
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "") << argv.back();
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << argv.back() << ": " << r.out;
    }
    // Usage errors must write to standard error, and successful runs must leave it empty.
    EXPECT_EQ(r.err.empty(), c.err_empty) << argv.back() << ": " << r.err;
  }
}

}  // namespace
}  // namespace ovix::config
