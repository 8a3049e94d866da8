#include "git/remote/remote_config_records.hpp"

#include <gtest/gtest.h>

#include <string>

#include "listing_checks.hpp"

namespace ovix::git::remote {
namespace {

using namespace std::string_literals;

const std::string kOid(40, 'a');

using listing_test::malformed;
using listing_test::outcome;

// `count` numbered records "remote.<name>.<key>\n<value-i>\0".
std::string records(const std::string& name, const std::string& key, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "remote." + name + "." + key + "\nv" + std::to_string(i) + '\0';
  return out;
}

TEST(RemoteNames, KeepsGitsOrderAndChecksEachLineInTurn) {
  auto names = parse_remote_names("origin\r\nfork\r\r\na.b");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"origin", "fork", "a.b"}));
  EXPECT_EQ(*parse_remote_names(""), std::vector<std::string>{});
  // Git allows remote names that are not UTF-8; they keep their bytes.
  EXPECT_EQ(*parse_remote_names("origin\n\xff\nr\xe9\r\n"), (std::vector<std::string>{"origin", "\xff", "r\xe9"}));

  std::string sixty_four;
  for (int i = 0; i < 64; ++i) sixty_four += "r" + std::to_string(i) + "\n";
  EXPECT_EQ(outcome(parse_remote_names(sixty_four)), "ok");

  struct Case {
    std::string output;
    std::string error;
  } cases[] = {
      {"origin\n\nfork\n", malformed("remote name was empty or contained NUL")},
      {"\r\n", malformed("remote name was empty or contained NUL")},
      {"ori\0gin\n"s, malformed("remote name was empty or contained NUL")},
      {"origin\nfork\norigin\n", malformed("remote name was duplicated")},
      {"origin\norigin\r\n", malformed("remote name was duplicated")},
      {sixty_four + "r64\n", "repository has more than 64 remotes"},
      // A repeated name is a duplicate before it is a 65th remote.
      {sixty_four + "r0\n", malformed("remote name was duplicated")},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(parse_remote_names(c.output)), c.error) << c.output;
}

TEST(RemoteUrls, GroupsValuesByNameAndKindAndRedactsThem) {
  auto urls = parse_remote_urls(
      "remote.origin.url\nhttps://u:p@h/o.git?tok=1\0"
      "remote.a.b.url\ngit@host:r.git\0"
      "\0"  // an empty piece is skipped
      "remote.origin.pushurl\nssh://git@h/p\0"
      "remote.origin.url\nhttps://h/second\0"
      "remote.push.url\nx\0"
      "remote.r\xe9.url\ny\0"s);
  ASSERT_TRUE(urls) << urls.error().display();
  EXPECT_EQ(*urls, (UrlsByRemote{
                       {"a.b", {{"git@host:r.git"}, {}}},
                       {"origin", {{"https://h/o.git", "https://h/second"}, {"ssh://h/p"}}},
                       {"push", {{"x"}, {}}},
                       {"r\xe9", {{"y"}, {}}},  // a remote name keeps its bytes
                   }));
}

TEST(RemoteUrls, RefusesMalformedRecordsAndCountsEveryName) {
  struct Case {
    std::string output;
    std::string error;
  } cases[] = {
      {"remote.o.url https://h\0"s, malformed("remote URL record did not contain a key/value separator")},
      {"remote.o.url\n\xff\0"s, malformed("remote URL was not UTF-8")},
      {"branch.o.url\nx\0"s, malformed("remote URL key had an unexpected prefix")},
      {"remote.o.fetch\nx\0"s, malformed("remote URL key had an unexpected suffix")},
      {"remote.url\nx\0"s, malformed("remote URL key had an unexpected suffix")},
      {"remote..url\nx\0"s, malformed("remote URL key had an empty name")},
      {"remote..pushurl\nx\0"s, malformed("remote URL key had an empty name")},
      {records("o", "url", 16), "ok"},
      {records("o", "url", 17), "remote 'o' has more than 16 configured fetch URLs"},
      {records("o", "url", 16) + records("o", "pushurl", 17), "remote 'o' has more than 16 configured push URLs"},
      {records("o.x", "pushurl", 17), "remote 'o.x' has more than 16 configured push URLs"},
      // The first bad record decides, even when a limit would be exceeded later.
      {"remote..url\nx\0"s + records("o", "url", 17), malformed("remote URL key had an empty name")},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(parse_remote_urls(c.output)), c.error) << c.output;
}

TEST(FetchRefspecs, KeepsRefspecsAsWrittenAndRefusesOtherKeys) {
  auto refspecs = parse_fetch_refspecs(
      "remote.origin.fetch\n+refs/heads/*:refs/remotes/origin/*\0"
      "remote.a.b.fetch\n^refs/heads/tmp/*\0"
      "remote.origin.fetch\nhttps://u:p@h\0"
      "remote.r\xe9.fetch\n+refs/heads/*:refs/remotes/r\xe9/*\0"s);
  ASSERT_TRUE(refspecs);
  EXPECT_EQ(*refspecs, (RefspecsByRemote{{"a.b", {"^refs/heads/tmp/*"}},
                                         {"origin", {"+refs/heads/*:refs/remotes/origin/*", "https://u:p@h"}},
                                         {"r\xe9", {"+refs/heads/*:refs/remotes/r\xe9/*"}}}));

  struct Case {
    std::string output;
    std::string error;
  } cases[] = {
      {"remote.o.fetch\0"s, malformed("remote fetch record did not contain a key/value separator")},
      {"remote..fetch\nx\0"s, malformed("remote fetch key had an unexpected form")},
      {"remote.fetch\nx\0"s, malformed("remote fetch key had an unexpected form")},
      {"remotes.o.fetch\nx\0"s, malformed("remote fetch key had an unexpected form")},
      {"remote.o.url\nx\0"s, malformed("remote fetch key had an unexpected form")},
      {records("o", "fetch", 64), "ok"},
      {records("o", "fetch", 65), "remote 'o' has more than 64 configured fetch refspecs"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(parse_fetch_refspecs(c.output)), c.error) << c.output;
}

TEST(RemoteTrackingRefs, SkipsSymbolicRefsAndRefusesBadFields) {
  const std::string upper(64, 'F');
  auto refs =
      parse_remote_tracking_refs("refs/remotes/origin/main\0"s + kOid + "\0\r\n\n"s + "refs/remotes/origin/HEAD\0"s +
                                 kOid + "\0refs/remotes/origin/main\n"s + "refs/remotes/a/x\0"s + upper + "\0\n"s +
                                 "refs/remotes/r\xe9/m\xe9\0"s + kOid + "\0"s);
  ASSERT_TRUE(refs) << refs.error().display();
  EXPECT_EQ(*refs,
            (TrackingRefs{
                {"refs/remotes/a/x", upper}, {"refs/remotes/origin/main", kOid}, {"refs/remotes/r\xe9/m\xe9", kOid}}));

  std::string full;
  for (int i = 0; i < 4096; ++i) full += "refs/remotes/o/b" + std::to_string(i) + '\0' + kOid + '\0' + '\n';
  const std::string head = "refs/remotes/o/HEAD\0"s + kOid + "\0refs/remotes/o/b0\n"s;
  EXPECT_EQ(outcome(parse_remote_tracking_refs(head + full)), "ok");

  struct Case {
    std::string output;
    std::string error;
  } cases[] = {
      {"refs/remotes/o/m\0"s + kOid + "\n", malformed("remote-tracking record had unexpected fields")},
      {"refs/remotes/o/m\0"s + kOid + "\0\0\n"s, malformed("remote-tracking record had unexpected fields")},
      {"refs/remotes/o/m\0\xff\0\n"s, malformed("remote-tracking OID was not UTF-8")},
      {"refs/remotes/o/m\0"s + std::string(39, 'a') + "\0\n"s, malformed("remote-tracking OID was not hexadecimal")},
      {"refs/remotes/o/m\0"s + std::string(39, 'a') + "g\0\n"s, malformed("remote-tracking OID was not hexadecimal")},
      {full + "refs/remotes/o/extra\0"s + kOid + "\0\n"s,
       "repository has more than 4096 local remote-tracking branches"},
      // The limit is checked before the fields of the record beyond it.
      {full + "refs/remotes/o/m\0\xff\0\n"s, "repository has more than 4096 local remote-tracking branches"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(parse_remote_tracking_refs(c.output)), c.error);
}

}  // namespace
}  // namespace ovix::git::remote
