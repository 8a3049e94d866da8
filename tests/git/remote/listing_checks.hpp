#pragma once

// What the remote listing and upstream tests share: the remotes job's settings with a chosen
// program, and errors compared as the texts users read.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "git/command/git_settings.hpp"
#include "git/remote/remote_config_error.hpp"

namespace ovix::git::remote::listing_test {

inline GitSettings listing_settings(std::string program = "git") {
  return GitSettings{std::move(program), std::chrono::seconds(10), 2 << 20, 64 << 10};
}

inline std::string malformed(std::string_view detail) {
  return "Git returned malformed remote configuration: " + std::string(detail);
}

// The error's text, or "ok".
template <typename T>
std::string outcome(const std::expected<T, RemoteConfigError>& result) {
  return result ? "ok" : result.error().display();
}

// Git's one-line output without its line ending.
inline std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace ovix::git::remote::listing_test
