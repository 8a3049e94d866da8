#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ovix::test {

// A folder under the system temporary folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view rel) const { return path_ / rel; }

  // Writes `bytes` to the relative path, creating parent folders.
  void write(std::string_view rel, std::string_view bytes) const;
  std::string read(std::string_view rel) const;
  // The same, or empty when no such file exists (a marker no planted program wrote).
  std::string read_if_present(std::string_view rel) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ovix::test
