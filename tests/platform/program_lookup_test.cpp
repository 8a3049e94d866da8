#include "platform/program_lookup.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "support/fake_program.hpp"

namespace ovix::platform {
namespace {

using ovix::test::TempDir;
using ovix::test::write_script;

TEST(ProgramLookup, OnlyAbsoluteSearchPathEntries) {
  TempDir dir;
  write_script(dir, "cwd/git", "exit 0\n");          // planted in the current directory
  write_script(dir, "rel/git", "exit 0\n");          // reachable only through a relative entry
  auto real = write_script(dir, "bin/git", "exit 0\n");
  write_script(dir, "first/other", "exit 0\n");
  dir.write("noexec/git", "#!/bin/sh\n");           // not executable: skipped
  std::filesystem::create_directories(dir / "isdir/git");  // a folder: skipped
  const std::string d = dir.path().string();

  char saved_cwd[4096];
  ASSERT_NE(::getcwd(saved_cwd, sizeof saved_cwd), nullptr);
  ASSERT_EQ(::chdir((dir / "cwd").c_str()), 0);
  struct Case {
    std::string search_path;
    std::string found;  // empty: not found
  } cases[] = {
      {"", ""},
      {":.:rel:../rel:" + d + "/noexec:" + d + "/isdir", ""},
      {"::" + d + "/first:" + d + "/noexec:" + d + "/bin/:" + d + "/rel", real.string()},
      {d + "/bin", real.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search_path);
    auto found = find_program("git", c.search_path);
    if (c.found.empty()) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error().display(), "program not found");
    } else {
      ASSERT_TRUE(found) << found.error().display();
      EXPECT_EQ(std::filesystem::path(*found).lexically_normal(), std::filesystem::path(c.found).lexically_normal());
    }
  }
  EXPECT_FALSE(find_program("git", std::nullopt));
  EXPECT_FALSE(find_program("", d + "/bin"));
  // A name with a folder part is the caller's explicit choice and is used as given.
  EXPECT_EQ(*find_program("./git", std::nullopt), "./git");
  ASSERT_EQ(::chdir(saved_cwd), 0);
}

}  // namespace
}  // namespace ovix::platform
