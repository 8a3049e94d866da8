#pragma once

// A short-lived private file handed to another program by its path (a commit message for Git).
// It is created new under a random name in a folder the caller chooses, never the system
// temporary folder, so no other user can have placed a file or a link there beforehand; and it is
// removed when its owner goes, whichever way the caller leaves.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/atomic_file.hpp"
#include "platform/io_error.hpp"

namespace ovix::platform {

struct TemporaryFileError {
  enum class Step : std::uint8_t { Create, Write, Close };

  Step step = Step::Create;
  // The folder for Create (no name was made), else the file itself.
  std::filesystem::path path;
  IoError error;

  // "could not create a file in '{folder}': {error}", "could not write '{path}': {error}" or
  // "could not close '{path}': {error}".
  std::string display() const;

  friend bool operator==(const TemporaryFileError&, const TemporaryFileError&) = default;
};

class TemporaryFile {
 public:
  // Creates "<folder>/<prefix>XXXXXX" (six random characters, no extension) exclusively with
  // mode 0600 and close-on-exec, writes all of `bytes` (short writes continue, EINTR retries)
  // and closes it. On any failure the file, when it was made, is already removed.
  static std::expected<TemporaryFile, TemporaryFileError> create(const std::filesystem::path& folder,
                                                                 std::string_view prefix, std::string_view bytes,
                                                                 const FileCalls& calls = system_file_calls());

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removes the file.
  ~TemporaryFile();

  const std::filesystem::path& path() const { return path_; }
  // Removes the file now; a file already gone is not an error worth reporting.
  void remove() noexcept;

 private:
  TemporaryFile(std::filesystem::path path, const FileCalls& calls) : path_(std::move(path)), calls_(&calls) {}

  std::filesystem::path path_;  // empty once removed or moved from
  const FileCalls* calls_;
};

}  // namespace ovix::platform
