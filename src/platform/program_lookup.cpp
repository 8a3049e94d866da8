/*
 * Resolves a program name by joining it to one search path entry after another and testing each
 * candidate on disk. The overload without a search path reads PATH and passes it on, an unset one
 * as absent.
 */
#include "platform/program_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace ovix::platform {

namespace {

bool is_executable_file(const std::string& path) {
  struct stat st{};
  // Directories can carry the execute bit too, hence the regular-file test; stat follows symbolic
  // links.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::expected<std::string, IoError> find_program(std::string_view program,
                                                 std::optional<std::string_view> search_path) {
  if (program.find('/') != std::string_view::npos) return std::string(program);
  if (!program.empty() && search_path) {
    std::string_view rest = *search_path;
    while (true) {
      size_t colon = rest.find(':');
      // Without a colon, npos takes the whole rest, so the last entry is still tried.
      std::string_view dir = rest.substr(0, colon);
      if (!dir.empty() && dir.front() == '/') {
        std::string candidate(dir);
        if (candidate.back() != '/') candidate += '/';
        candidate += program;
        if (is_executable_file(candidate)) return candidate;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return std::unexpected(IoError::other("program not found"));
}

std::expected<std::string, IoError> find_program(std::string_view program) {
  const char* path = std::getenv("PATH");
  return find_program(program, path != nullptr ? std::optional<std::string_view>(path) : std::nullopt);
}

}  // namespace ovix::platform
