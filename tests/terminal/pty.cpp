/*
 * Opens a pseudo-terminal pair and plays the terminal through its master side: window size, typed
 * input and collected output all pass there. Only the raw-mode switch works on the slave
 * descriptor. The slave stays open for the object's life, while the master can be closed earlier.
 */
#include "terminal/pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace ovix::test {

Pty::Pty(uint16_t columns, uint16_t rows) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("cannot open a pseudo-terminal");
  const char* name = ::ptsname(master_);
  if (name == nullptr) throw std::runtime_error("ptsname failed");
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal's slave");
  resize(columns, rows);
}

Pty::~Pty() {
  if (slave_ >= 0) ::close(slave_);
  close_master();
}

void Pty::make_slave_raw() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave_, TCSANOW, &t);
}

void Pty::resize(uint16_t columns, uint16_t rows) const {
  winsize ws{};
  ws.ws_col = columns;
  ws.ws_row = rows;
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

void Pty::type(const std::string& bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw std::runtime_error("cannot type into the pseudo-terminal");
    done += static_cast<size_t>(put);
  }
}

// The result can be longer than `count`, since one read takes up to 4096 bytes, or shorter after
// an error, end of file or 5 seconds of silence. That wait starts anew with each poll, so it
// limits the gaps, not the total time.
std::string Pty::read_output(size_t count) const {
  std::string out;
  char buf[4096];
  while (out.size() < count) {
    pollfd p{master_, POLLIN, 0};
    int n = ::poll(&p, 1, 5000);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t got = ::read(master_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

void Pty::close_master() {
  if (master_ >= 0) ::close(master_);
  // The -1 makes a second call do nothing, so the destructor can follow an explicit close.
  master_ = -1;
}

}  // namespace ovix::test
