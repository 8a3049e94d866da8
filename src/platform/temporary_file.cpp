#include "platform/temporary_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/utf8.hpp"

namespace ovix::platform {

namespace {

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

// Closes through the injected calls when a write fails part-way; a successful close disarms it.
struct OpenFile {
  const FileCalls& calls;
  int fd;
  ~OpenFile() {
    if (fd >= 0) calls.close(fd);
  }
};

}  // namespace

std::string TemporaryFileError::display() const {
  switch (step) {
    case Step::Create: return "could not create a file in '" + path_text(path) + "': " + error.display();
    case Step::Write: return "could not write '" + path_text(path) + "': " + error.display();
    case Step::Close: return "could not close '" + path_text(path) + "': " + error.display();
  }
  return error.display();
}

std::expected<TemporaryFile, TemporaryFileError> TemporaryFile::create(const std::filesystem::path& folder,
                                                                       std::string_view prefix, std::string_view bytes,
                                                                       const FileCalls& calls) {
  std::string name = (folder / prefix).native();
  name += "XXXXXX";
  // mkostemp creates with O_CREAT | O_EXCL and mode 0600: a name that exists, a link included,
  // is never opened. O_NOFOLLOW says the same once more.
  const int fd = calls.mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return std::unexpected(TemporaryFileError{TemporaryFileError::Step::Create, folder, IoError::from_errno(errno)});
  }
  // Owned from here on, so every way out below removes it.
  TemporaryFile file(std::filesystem::path(std::move(name)), calls);
  OpenFile open{calls, fd};
  auto failed = [&](TemporaryFileError::Step step, int code) {
    return std::unexpected(TemporaryFileError{step, file.path(), IoError::from_errno(code)});
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(TemporaryFileError::Step::Write, errno);
    }
    // A regular file that takes nothing would take nothing forever.
    if (n == 0) return failed(TemporaryFileError::Step::Write, EIO);
    written += static_cast<std::size_t>(n);
  }
  open.fd = -1;
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  if (calls.close(fd) != 0) return failed(TemporaryFileError::Step::Close, errno);
  return file;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), calls_(other.calls_) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    calls_ = other.calls_;
  }
  return *this;
}

TemporaryFile::~TemporaryFile() { remove(); }

void TemporaryFile::remove() noexcept {
  if (path_.empty()) return;
  calls_->unlink(path_.c_str());
  path_.clear();
}

}  // namespace ovix::platform
