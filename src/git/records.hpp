#pragma once

// Splitting Git's machine-readable output. Splitting never copies: the pieces view the captured
// output buffer, which must outlive them.

#include <string_view>
#include <vector>

namespace ovix::git {

// Splits at every NUL byte: k NULs give k + 1 fields, so output ending in NUL yields a final
// empty field and an empty buffer yields one empty field.
std::vector<std::string_view> split_nul_fields(std::string_view bytes);

// Line records: cut at every line feed (the last piece kept even without one), one trailing
// carriage return removed from each piece, pieces then empty skipped.
std::vector<std::string_view> split_record_lines(std::string_view bytes);

}  // namespace ovix::git
