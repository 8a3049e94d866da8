/*
 * Gives each test its own scratch folder, made in the constructor and deleted in the destructor,
 * with helpers that write and read whole files by a path relative to it.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace ovix::test {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "ovix-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so the final path can be taken from `templ`
  // only after the call.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overloads report failures without throwing, which a destructor must not do.
  std::error_code ec;
  // Tests make read-only or odd entries; make everything writable before removing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(std::string_view rel, std::string_view bytes) const {
  auto full = path_ / rel;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string TempDir::read(std::string_view rel) const {
  std::ifstream in(path_ / rel, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::string TempDir::read_if_present(std::string_view rel) const {
  return std::filesystem::exists(path_ / rel) ? read(rel) : std::string();
}

}  // namespace ovix::test
