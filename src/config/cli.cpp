#include "config/cli.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <sstream>
#include <string_view>

namespace ovix::config {

namespace {

// The build gives the project version; there is no second copy of it here.
#ifndef OVIX_VERSION
#error "OVIX_VERSION must come from the build"
#endif
constexpr const char* kVersion = OVIX_VERSION;
constexpr const char* kAbout = "A fast, Git-first terminal interface";

std::string program_name(int argc, const char* const* argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "ovix";
  std::string name = std::filesystem::path(argv[0]).filename().string();
  return name.empty() ? std::string("ovix") : name;
}

CliUsageError usage_error(const std::string& message) {
  std::ostringstream out;
  out << "error: " << message << "\n\nFor more information, try '--help'.\n";
  return CliUsageError{out.str()};
}

// The flag an argument would set off in the parser though it is not exactly that flag: help or
// version in a cluster ("-Vx", "-hV") or given a value ("--help=x"). The parser answers at the
// first such flag and never looks at the rest, so these are told apart here.
std::optional<std::string> misused_answer_flag(std::string_view arg) {
  for (std::string_view flag : {"--help", "--version"}) {
    if (arg.starts_with(flag) && arg.size() > flag.size() && arg[flag.size()] == '=') {
      return "unexpected value for '" + std::string(flag) + "'";
    }
  }
  if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' && arg.find_first_of("hV", 1) != std::string_view::npos) {
    return "unexpected argument '" + std::string(arg) + "' found";
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<CLI::App> Cli::command() {
  auto app = std::make_unique<CLI::App>(kAbout, "ovix");
  app->set_help_flag("-h,--help", "Print help");
  app->set_version_flag("-V,--version", std::string("ovix ") + kVersion, "Print version");
  app->allow_extras(false);
  app->positionals_at_end(false);
  app->add_option("PATH", "Repository working tree to open")->expected(1);
  return app;
}

CliParse parse_command_line(int argc, const char* const* argv) {
  auto app = Cli::command();
  app->name(program_name(argc, argv));
  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);  // CLI11 takes them reversed
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (auto misused = misused_answer_flag(arg)) return usage_error(*misused);
  }
  try {
    app->parse(args);
  } catch (const CLI::CallForHelp&) {
    return CliAnswer{app->help()};
  } catch (const CLI::CallForVersion& e) {
    return CliAnswer{std::string(e.what()) + "\n"};
  } catch (const CLI::ParseError& e) {
    return usage_error(e.what());
  }
  Cli cli;
  if (auto* opt = app->get_option("PATH"); opt->count() > 0) {
    auto value = opt->as<std::string>();
    if (value.empty()) return usage_error("a value is required for 'PATH' but none was supplied");
    cli.repo = std::filesystem::path(value);
  }
  return cli;
}

}  // namespace ovix::config
