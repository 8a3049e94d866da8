/*
 * Checks how a system error, a std::error_code or a plain message becomes an IoError and then
 * text. The factory decides whether a code and a step are kept, and the two display methods turn
 * the same object into different wording.
 */
#include "platform/io_error.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace ovix::platform {
namespace {

TEST(IoError, SystemMessageThenCode) {
  EXPECT_EQ(IoError::from_errno(ENOENT).display(), "No such file or directory (os error 2)");
  EXPECT_EQ(IoError::from_errno(EACCES).display(), "Permission denied (os error 13)");
  EXPECT_EQ(IoError::from_error_code(std::error_code(ENOENT, std::system_category())).display(),
            "No such file or directory (os error 2)");
  // This code belongs to the generic category, not the system one, yet its number is still shown
  // as an OS error: 20.
  EXPECT_EQ(IoError::from_error_code(std::make_error_code(std::errc::not_a_directory)).display(),
            "Not a directory (os error 20)");
  // A stream error's number is no errno value, so the message stands alone without an "(os error
  // N)" ending.
  EXPECT_EQ(IoError::from_error_code(std::make_error_code(std::io_errc::stream)).display(),
            std::make_error_code(std::io_errc::stream).message());

  // A real failure reads the same.
  ASSERT_EQ(::open("/nonexistent-ovix-folder/file", O_RDONLY), -1);
  EXPECT_EQ(IoError::from_errno(errno).display(), "No such file or directory (os error 2)");
}

// One error, two forms: the one Git and file failures show after their own words, and the
// terminal layer's "step: message".
TEST(IoError, EachLayerReadsItsOwnForm) {
  // With EPIPE, display drops the step and adds code 32, while display_with_step keeps the step
  // and drops the code. Without a step there is no "step: " prefix.
  struct Case {
    IoError error;
    std::string display;
    std::string with_step;
  } cases[] = {
      {IoError::os("write to terminal", EPIPE), "Broken pipe (os error 32)", "write to terminal: Broken pipe"},
      {IoError::os("read terminal attributes", ENOTTY), "Inappropriate ioctl for device (os error 25)",
       "read terminal attributes: Inappropriate ioctl for device"},
      {IoError::from_errno(EIO), "Input/output error (os error 5)", "Input/output error"},
      {IoError::other("terminal input closed"), "terminal input closed", "terminal input closed"},
      {IoError::from_errno(100000), "Unknown error 100000 (os error 100000)", "Unknown error 100000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.display_with_step(), c.with_step);
  }
  EXPECT_EQ(IoError::os("write to terminal", EPIPE).os_code, EPIPE);
  EXPECT_EQ(IoError::other("x").os_code, std::nullopt);
}

}  // namespace
}  // namespace ovix::platform
