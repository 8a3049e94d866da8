#include "tasks/job_thread.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.hpp"

namespace ovix::tasks {
namespace {

// An exception that escapes a job is logged; a remote URL in its text loses its credentials.
TEST(JobThread, AnEscapingExceptionIsLoggedWithoutCredentials) {
  platform::log::Recording recording;
  ASSERT_TRUE(start_job_thread([] {
                throw std::runtime_error("fatal: unable to access 'https://user:secret@example.test/r.git/': 403");
              }).has_value());
  std::vector<std::string> lines;
  for (int i = 0; i < 500 && lines.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lines = recording.lines();
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "ERROR ovix::tasks: background job failed error=\"fatal: unable to access "
            "'https://example.test/r.git/': 403\"");
}

}  // namespace
}  // namespace ovix::tasks
