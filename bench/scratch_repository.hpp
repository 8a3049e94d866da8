#pragma once

// A throw-away repository for a benchmark: made once by a shell script run inside a fresh folder
// and removed with everything in it when the object goes (at exit, for a static one).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ovix::bench {

class ScratchRepository {
 public:
  ScratchRepository(const std::string& name, const std::string& script)
      : dir_(std::filesystem::temp_directory_path() / ("ovix-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    std::string command = "cd '" + dir_.native() + "' && " + script;
    if (std::system(command.c_str()) != 0) std::abort();
  }
  ~ScratchRepository() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScratchRepository(const ScratchRepository&) = delete;
  ScratchRepository& operator=(const ScratchRepository&) = delete;

  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace ovix::bench
