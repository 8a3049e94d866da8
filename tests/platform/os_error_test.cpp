/*
 * Checks the text made from an errno value or a std::error_code: the system's message, followed by
 * the number where it is an OS error.
 */
#include "platform/os_error.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace ovix::platform {
namespace {

TEST(OsError, SystemMessageThenCode) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(os_error_text(std::error_code(ENOENT, std::system_category())), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(std::make_error_code(std::errc::not_a_directory)), "Not a directory (os error 20)");
  // Stream errors have a category of their own, so only their message is shown, without a number.
  EXPECT_EQ(os_error_text(std::make_error_code(std::io_errc::stream)), std::make_error_code(std::io_errc::stream).message());

  // A real failure reads the same.
  ASSERT_EQ(::open("/nonexistent-ovix-folder/file", O_RDONLY), -1);
  EXPECT_EQ(os_error_text(errno), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace ovix::platform
