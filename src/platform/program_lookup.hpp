#pragma once

// Finding the executable a child process starts. The current directory is never searched: a
// repository being browsed could plant a program named like the one we mean to run.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"

namespace ovix::platform {

// The path to execute for `program`. A name containing '/' is returned unchanged. A bare name is
// looked up in the entries of `search_path` (a PATH value) in order; empty and relative entries
// are skipped. The first regular, executable file wins. None found, an empty name or an absent
// `search_path` give IoError "program not found".
std::expected<std::string, IoError> find_program(std::string_view program,
                                                 std::optional<std::string_view> search_path);

// The same with this process's PATH.
std::expected<std::string, IoError> find_program(std::string_view program);

}  // namespace ovix::platform
