#include <fmt/format.h>

#include <istream>
#include <ostream>
#include <sstream>
#include <utility>

#include "app/action_text.hpp"
#include "app/action_words.hpp"
#include "app/value_syntax.hpp"
#include "app_script/app_script.hpp"

namespace ovix::app_script {

namespace {

std::vector<std::string> words_of(std::string_view rest) {
  std::istringstream in{std::string(rest)};
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

std::string_view trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// A reason may quote the script's own bytes: escaped as texts are, without the quotes.
std::string escaped(std::string_view reason) {
  const std::string quoted = app::syntax::quote_text(reason);
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::vector<std::string> effect_lines(const app::Effects& effects) {
  if (effects.empty()) return {"(no effects)"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < effects.size(); ++i)
    out.push_back(fmt::format("#{} {}", i + 1, app::describe(effects[i])));
  return out;
}

ScriptRunner::ScriptRunner(app::App& app) : app_(app) {
  add_command("dump", [](app::App& a, std::span<const std::string> args) { return dump_lines(a, args); });
  add_command(
      "layout",
      [](app::App& a, std::span<const std::string> args) -> std::expected<std::vector<std::string>, std::string> {
        if (!args.empty()) return std::unexpected("!layout takes no arguments");
        return layout_lines(a);
      });
  add_command(
      "commands",
      [](app::App& a, std::span<const std::string> args) -> std::expected<std::vector<std::string>, std::string> {
        if (args.size() > 1) return std::unexpected("!commands takes at most one pane");
        std::optional<app::Pane> pane;
        if (!args.empty()) {
          pane = app::words::value_of<app::Pane>(app::words::kPane, args[0]);
          if (!pane || static_cast<std::size_t>(*pane) >= app::kPaneCount) {
            return std::unexpected("expected a pane (changes, preview, history, context), found " + args[0]);
          }
        }
        return command_lines(a, pane);
      });
}

void ScriptRunner::add_command(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

std::expected<std::vector<std::string>, std::string> ScriptRunner::run_line(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return std::vector<std::string>{};
  if (line.front() == '!') {
    auto words = words_of(line.substr(1));
    if (words.empty()) return std::unexpected("expected a command name after !");
    const auto found = commands_.find(words.front());
    if (found == commands_.end()) return std::unexpected("unknown command !" + words.front());
    return found->second(app_, std::span<const std::string>(words).subspan(1));
  }
  auto action = app::parse_action(line, app_.stashes);
  if (!action) return std::unexpected(action.error());
  std::vector<std::string> out{"> " + app::describe(*action, app_.stashes)};
  for (auto& effect_line : effect_lines(app_.apply(std::move(*action)))) out.push_back(std::move(effect_line));
  return out;
}

int ScriptRunner::run(std::istream& in, std::ostream& out) {
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    auto printed = run_line(line);
    if (!printed) {
      out << "error: line " << number << ": " << escaped(printed.error()) << '\n';
      return 1;
    }
    for (const auto& l : *printed) out << l << '\n';
  }
  return 0;
}

}  // namespace ovix::app_script
