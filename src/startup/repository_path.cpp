/*
 * Chooses the path first and then checks it with one stat call, so a given path and the current
 * directory pass the same tests. The current directory is read only when no path was given, so its
 * failure cannot stop a run that names its repository.
 */
#include "startup/repository_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace ovix::startup {

namespace {

std::expected<std::filesystem::path, platform::IoError> current_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      // getcwd ends the path with a null inside the larger buffer; cutting there keeps the padding
      // zeros out of the result.
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return std::filesystem::path(buffer);
    }
    if (errno != ERANGE) return std::unexpected(platform::IoError::from_errno(errno));
    // ERANGE means the path did not fit, so 256 bytes become 512, then 1024, until it does.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::expected<std::filesystem::path, StartupError> repository_path(const std::optional<std::filesystem::path>& given) {
  std::filesystem::path path;
  if (given) {
    path = *given;
  } else {
    auto cwd = current_directory();
    if (!cwd) return std::unexpected(StartupError{StartupError::CurrentDirectory{cwd.error()}});
    path = std::move(*cwd);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Copied at once, because building the error below copies the path and may change errno.
    int code = errno;
    if (code == ENOENT) return std::unexpected(StartupError{StartupError::RepositoryMissing{path}});
    return std::unexpected(StartupError{StartupError::InspectRepository{path, platform::IoError::from_errno(code)}});
  }
  if (!S_ISDIR(info.st_mode)) return std::unexpected(StartupError{StartupError::NotDirectory{path}});
  return path;
}

}  // namespace ovix::startup
