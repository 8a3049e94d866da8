/*
 * Builds the argument vector of a Git run and derives changed commands from it. The make overloads
 * differ only in how they take the arguments: moved from a vector, copied from a span or built
 * from string views. The rvalue modifiers change the command in place and move it out, which suits
 * chaining on a temporary, while the const ones change a copy.
 */
#include "git/command/git_command.hpp"

#include <utility>

namespace ovix::git::command {

namespace {

// The order is relied on elsewhere: the policy lookup expects `-C` at index 1 and the folder at
// index 2.
std::vector<std::string> leading_args(const std::filesystem::path& repository, std::size_t extra) {
  std::vector<std::string> args;
  args.reserve(3 + extra);
  args.emplace_back("--no-optional-locks");
  args.emplace_back("-C");
  args.push_back(repository.native());
  return args;
}

}  // namespace

GitCommand GitCommand::make(const std::filesystem::path& repository, std::vector<std::string> args) {
  GitCommand command;
  command.args = leading_args(repository, args.size());
  for (auto& a : args) command.args.push_back(std::move(a));
  return command;
}

GitCommand GitCommand::make(const std::filesystem::path& repository, std::span<const std::string> args) {
  GitCommand command;
  command.args = leading_args(repository, args.size());
  command.args.insert(command.args.end(), args.begin(), args.end());
  return command;
}

GitCommand GitCommand::make(const std::filesystem::path& repository, std::initializer_list<std::string_view> args) {
  GitCommand command;
  command.args = leading_args(repository, args.size());
  for (std::string_view a : args) command.args.emplace_back(a);
  return command;
}

GitCommand GitCommand::with_stdin(std::string bytes) && {
  // A new buffer is made rather than the old one changed, so copies of this command keep their
  // input.
  stdin_bytes = std::make_shared<const std::string>(std::move(bytes));
  return std::move(*this);
}

// The temporary copy is an rvalue, so this calls the overload above and not itself.
GitCommand GitCommand::with_stdin(std::string bytes) const& { return GitCommand(*this).with_stdin(std::move(bytes)); }

GitCommand GitCommand::with_accepted_exit_codes(std::vector<std::int32_t> codes) && {
  accepted_exit_codes = std::move(codes);
  return std::move(*this);
}

GitCommand GitCommand::with_accepted_exit_codes(std::vector<std::int32_t> codes) const& {
  return GitCommand(*this).with_accepted_exit_codes(std::move(codes));
}

GitCommand GitCommand::as(GitAccess kind) && {
  access = kind;
  return std::move(*this);
}

}  // namespace ovix::git::command
