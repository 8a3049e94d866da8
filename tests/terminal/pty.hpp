#pragma once

// A pseudo-terminal pair for tests of the terminal layer: the code under test gets the slave
// side, the test plays the terminal on the master side.

#include <cstdint>
#include <string>

namespace ovix::test {

class Pty {
 public:
  Pty(uint16_t columns = 80, uint16_t rows = 24);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }

  // Puts the slave side in raw mode, so input reaches a reader byte by byte.
  void make_slave_raw() const;
  void resize(uint16_t columns, uint16_t rows) const;
  // Types `bytes` into the terminal.
  void type(const std::string& bytes) const;
  // Reads what the program wrote until `count` bytes arrived (or a generous guard ran out).
  std::string read_output(size_t count) const;
  void close_master();

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace ovix::test
