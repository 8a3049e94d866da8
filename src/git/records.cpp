/*
 * Cuts output into views by two different rules: NUL fields keep empty pieces because their
 * position matters, while line records drop them.
 */
#include "git/records.hpp"

namespace ovix::git {

std::vector<std::string_view> split_nul_fields(std::string_view bytes) {
  std::vector<std::string_view> fields;
  while (true) {
    std::size_t nul = bytes.find('\0');
    fields.push_back(bytes.substr(0, nul));
    if (nul == std::string_view::npos) return fields;
    bytes.remove_prefix(nul + 1);
  }
}

std::vector<std::string_view> split_record_lines(std::string_view bytes) {
  std::vector<std::string_view> records;
  while (!bytes.empty()) {
    std::size_t lf = bytes.find('\n');
    std::string_view piece = bytes.substr(0, lf);
    // Only one carriage return goes: "a\r\r\n" gives "a\r", and "\r\n" becomes empty and is
    // skipped.
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (!piece.empty()) records.push_back(piece);
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return records;
}

}  // namespace ovix::git
