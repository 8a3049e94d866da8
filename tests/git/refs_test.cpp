// Refs listing: the tracking text and its counts, malformed records, and branches and tags of
// real repositories with an upstream ahead, behind and gone.
#include <gtest/gtest.h>

#include "git/refs.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/read_error.hpp"

namespace ovix::git {
namespace {

using test::describe;

// Forty hexadecimal digits each, the shape parse_refs demands of an object id. The two differ, so
// an id that ends up in the wrong field or record shows in the comparisons.
const std::string kA(40, 'a');
const std::string kB(40, 'b');

// Builds one record in the layout parse_refs reads: six fields in a fixed order, a NUL between
// neighbours and a newline at the end. The defaults describe a ref that is not checked out and has
// no upstream, no tracking text and no peeled id.
std::string ref_line(const std::string& name, const std::string& id, const std::string& head = " ",
                     const std::string& upstream = "", const std::string& track = "", const std::string& peeled = "") {
  // The separators have to be characters: '\0' appends one NUL byte, while the string literal "\0"
  // would append nothing and run the fields together.
  return name + '\0' + id + '\0' + head + '\0' + upstream + '\0' + track + '\0' + peeled + '\n';
}

// Blanks and brackets around the text are stripped, and the rest is read part by part between
// commas. A part with an unknown word, or with no number after its word, adds nothing, and a
// repeated word overwrites the earlier count: "[ahead 1, ahead 7]" gives 7, not 8. The last row
// shows that Unicode blanks are stripped too.
TEST(Refs, TrackingText) {
  struct Case {
    std::string_view text;
    std::uint32_t ahead;
    std::uint32_t behind;
  };
  const Case cases[] = {
      {"[ahead 3, behind 2]", 3, 2},
      {"[ahead 3]", 3, 0},
      {"[behind 2]", 0, 2},
      {"[gone]", 0, 0},
      {"", 0, 0},
      {"  [[ahead +5]]  ", 5, 0},
      {"[ahead 4294967295, behind 0]", 4294967295u, 0},
      {"[ahead 1, ahead 7]", 7, 0},
      {"[ahead]", 0, 0},
      {"[behind , ahead ]", 0, 0},
      {"[diverged, ahead 2]", 2, 0},
      {"\xC2\xA0[behind 9]\xE3\x80\x80", 0, 9},
  };
  for (const Case& c : cases) {
    auto counts = parse_tracking(c.text);
    // This has to be an ASSERT, because the next check dereferences counts. The streamed text is
    // evaluated only on failure, so error() is not called on a result that holds a value.
    ASSERT_TRUE(counts) << c.text << ": " << describe(counts.error());
    // The outer parentheses keep the macro from taking the comma inside the braces as a separator
    // between its own arguments.
    EXPECT_EQ(*counts, (TrackingCounts{c.ahead, c.behind})) << c.text;
  }
}

TEST(Refs, CountsAreStrict) {
  // 4294967296 is one more than the largest 32-bit count, which TrackingText accepts, and the
  // twenty nines do not fit 64 bits either. One leading plus is allowed but not two, and the last
  // entry is a full-width digit, which is not an ASCII one.
  for (std::string_view count : {"-5", "x", "+", "4294967296", "99999999999999999999", "1 2", "++1", "0x1", "１"}) {
    auto ahead = parse_tracking("[ahead " + std::string(count) + "]");
    ASSERT_FALSE(ahead) << count;
    EXPECT_EQ(describe(ahead.error()), kAheadNotNumeric) << count;
    // The ahead part is valid here, so the error has to come from the behind part and name that
    // side.
    auto behind = parse_tracking("[ahead 1, behind " + std::string(count) + "]");
    ASSERT_FALSE(behind) << count;
    EXPECT_EQ(describe(behind.error()), kBehindNotNumeric) << count;
  }
  // Leading zeros do not switch to octal or count as an error.
  EXPECT_EQ(parse_track_count("007"), 7u);
  EXPECT_EQ(parse_track_count("+0"), 0u);
}

TEST(Refs, ReadsRecords) {
  // The blank lines between records, "\r\n" and "\n", are skipped. The remote-tracking ref yields
  // neither a branch nor a tag. The first record's "junk" and the last one's "[ahead z]" sit in
  // fields their kind of ref does not use, so they must not cause an error.
  const std::string output = ref_line("refs/heads/main", kA, "*", "origin/main", "[ahead 1, behind 2]", "junk") +
                             "\r\n" + ref_line("refs/heads/", kB) + "\n" +
                             ref_line("refs/remotes/origin/main", kA) + ref_line("refs/tags/light", kA) +
                             ref_line("refs/tags/annotated", kB, "*", "x", "[ahead z]", "peeled-as-printed");
  auto refs = parse_refs(output);
  ASSERT_TRUE(refs) << describe(refs.error());
  ASSERT_EQ(refs->branches.size(), 2u);
  EXPECT_EQ(refs->branches[0], (BranchRef{"refs/heads/main", "main", kA, "origin/main", 1, 2, true}));
  EXPECT_EQ(refs->branches[1], (BranchRef{"refs/heads/", "", kB, std::nullopt, 0, 0, false}));
  ASSERT_EQ(refs->tags.size(), 2u);
  // With an empty peeled field the tag's target falls back to its own id. The annotated tag below
  // takes the peeled field as printed, without a check that it is an object id.
  EXPECT_EQ(refs->tags[0], (TagRef{"refs/tags/light", "light", kA, kA}));
  EXPECT_EQ(refs->tags[1], (TagRef{"refs/tags/annotated", "annotated", kB, "peeled-as-printed"}));
}

TEST(Refs, RefusesMalformedRecords) {
  // A complete record to spoil. The first row has only five fields; the second swaps this record's
  // newline for a seventh field, with the length 3 given because the literal starts with a NUL.
  // The later rows show that the id is checked even for a ref that is not listed, and that one bad
  // record fails the whole output although a good one precedes it.
  const std::string six = ref_line("refs/heads/main", kA);
  struct Case {
    std::string output;
    std::string_view error;
  };
  const Case cases[] = {
      {std::string("refs/heads/a") + '\0' + kA + '\0' + ' ' + '\0' + '\0' + '\n', kRecordFieldsMissing},
      {six.substr(0, six.size() - 1) + std::string("\0x\n", 3), kRecordFieldsMissing},
      {ref_line("refs/heads/main", kA.substr(1)), kObjectIdNotHex},
      {ref_line("refs/remotes/x", "not-an-id"), kObjectIdNotHex},
      {ref_line("refs/heads/a", kA, " ", "", "[ahead \xff]"), kRefFieldNotUtf8},
      {ref_line("refs/tags/t", kA, " ", "", "", "\xff"), kRefFieldNotUtf8},
      {six + ref_line("refs/heads/b", kA, " ", "", "[behind -1]"), kBehindNotNumeric},
  };
  for (const Case& c : cases) {
    auto refs = parse_refs(c.output);
    ASSERT_FALSE(refs) << c.error;
    EXPECT_EQ(describe(refs.error()), c.error);
  }
  // Fields a branch or tag ignores are not checked.
  EXPECT_TRUE(parse_refs(ref_line("refs/heads/a", kA, "\xff", "", "", "\xff")));
  EXPECT_TRUE(parse_refs(ref_line("refs/tags/a", kA, "\xff", "\xff", "[ahead x]")));
}

// Git allows ref names that are not UTF-8; the name and the upstream keep their bytes, and the
// fields Git composes itself are read as strictly as before.
TEST(Refs, NamesKeepTheirBytes) {
  struct Case {
    std::string name;      // after refs/heads/ and refs/tags/
    std::string upstream;  // Git's short form
  };
  // A hexadecimal escape swallows every hexadecimal digit after it, so a new name with a letter
  // from a to f right behind such a byte needs its literal split in two.
  const Case cases[] = {
      {"br-caf\xe9", "origin/br-caf\xe9"},    // Latin-1
      {"\xff\xfe", "or\xefgin/x"},            // never UTF-8, also in the remote's name
      {"a/\x80/c", ""},                       // a lone continuation byte inside a folder
      {"\xc0\xaf", "origin/\xc0\xaf"},        // an overlong slash
      {"caf\xc3\xa9", "origin/caf\xc3\xa9"},  // UTF-8, unchanged
      {"\xe2\x82", ""},                       // a UTF-8 sequence cut short at the end
  };
  for (const Case& c : cases) {
    const std::string output = ref_line("refs/heads/" + c.name, kA, "*", c.upstream, "[ahead 2]") +
                               ref_line("refs/tags/" + c.name, kA, " ", "", "", kB);
    auto refs = parse_refs(output);
    ASSERT_TRUE(refs) << testing::PrintToString(c.name) << ": " << describe(refs.error());
    // An empty upstream field means no upstream, not an upstream with an empty name.
    const std::optional<std::string> upstream =
        c.upstream.empty() ? std::nullopt : std::optional<std::string>(c.upstream);
    ASSERT_EQ(refs->branches.size(), 1u);
    EXPECT_EQ(refs->branches[0], (BranchRef{"refs/heads/" + c.name, c.name, kA, upstream, 2, 0, true}));
    ASSERT_EQ(refs->tags.size(), 1u);
    EXPECT_EQ(refs->tags[0], (TagRef{"refs/tags/" + c.name, c.name, kA, kB}));
  }
  // Structure is still checked whatever the name holds.
  EXPECT_EQ(describe(parse_refs(ref_line("refs/heads/\xe9", kA.substr(1))).error()), kObjectIdNotHex);
  EXPECT_EQ(describe(parse_refs(ref_line("refs/heads/\xe9", kA, " ", "", "[ahead \xe9]")).error()), kRefFieldNotUtf8);
  EXPECT_EQ(describe(parse_refs(std::string("refs/heads/\xe9") + '\0' + kA + "\n").error()), kRecordFieldsMissing);
}

GitSettings settings() { return GitSettings{"git", std::chrono::seconds(10), 2 * 1024 * 1024, 64 * 1024}; }

TEST(Refs, RealBranchesAndTags) {
  test::GitRepo origin;
  std::string base = origin.commit_file("a.txt", "a\n", "base");
  origin.git("branch topic");
  test::GitRepo repo;
  repo.sh("git remote add origin " + test::shell_quote(origin.path().string()) + " && git fetch -q origin && "
          "git checkout -q -b main --track origin/main && git branch -q --track topic origin/topic && "
          "git branch -q plain");
  // One commit here and two in origin after the shared base make main 1 ahead and 2 behind. The
  // fetch has to follow origin's commits, or behind would stay 0.
  std::string mine = repo.commit_file("b.txt", "b\n", "mine");
  origin.commit_file("c.txt", "c\n", "theirs 1");
  origin.commit_file("d.txt", "d\n", "theirs 2");
  repo.git("fetch -q origin");
  // Only the tracking ref goes; topic's configuration still names origin/topic, so the upstream is
  // reported with both counts 0. A later fetch would bring the ref back.
  repo.git("update-ref -d refs/remotes/origin/topic");  // the upstream of topic is gone
  repo.git("tag light");
  repo.git("tag -a annotated -m note " + base);
  // For an annotated tag rev-parse prints the id of the tag object, not of the commit; substr cuts
  // off whatever follows the 40 digits.
  std::string tag_object = repo.git("rev-parse annotated").substr(0, 40);

  platform::CancelToken cancel;
  auto refs = load_refs(repo.path(), settings(), cancel);
  ASSERT_TRUE(refs) << describe(refs.error());
  ASSERT_EQ(refs->branches.size(), 3u);
  EXPECT_EQ(refs->branches[0], (BranchRef{"refs/heads/main", "main", mine, "origin/main", 1, 2, true}));
  EXPECT_EQ(refs->branches[1], (BranchRef{"refs/heads/plain", "plain", base, std::nullopt, 0, 0, false}));
  EXPECT_EQ(refs->branches[2], (BranchRef{"refs/heads/topic", "topic", base, "origin/topic", 0, 0, false}));
  ASSERT_EQ(refs->tags.size(), 2u);
  EXPECT_EQ(refs->tags[0], (TagRef{"refs/tags/annotated", "annotated", tag_object, base}));
  // If these were equal, the check above could not tell the tag's own id from its target.
  EXPECT_NE(tag_object, base);
  EXPECT_EQ(refs->tags[1], (TagRef{"refs/tags/light", "light", mine, mine}));
}

// A branch and a tag named in Latin-1 by Git itself, one of them checked out with an upstream of
// the same kind, come back with their exact bytes.
TEST(Refs, RealNamesThatAreNotUtf8) {
  test::GitRepo repo;
  const std::string base = repo.commit_file("a.txt", "a\n", "base");
  repo.sh(
      "git branch 'up-\xe9' && git checkout -q -b 'br-caf\xe9' && git branch -q -u 'up-\xe9' && "
      "git tag 't-\xe9t\xe9'");

  platform::CancelToken cancel;
  auto refs = load_refs(repo.path(), settings(), cancel);
  ASSERT_TRUE(refs) << describe(refs.error());
  // The third branch is the one the first commit was made on. It sorts between the other two, and
  // its name is left unchecked.
  ASSERT_EQ(refs->branches.size(), 3u);
  EXPECT_EQ(refs->branches[0], (BranchRef{"refs/heads/br-caf\xe9", "br-caf\xe9", base, "up-\xe9", 0, 0, true}));
  EXPECT_EQ(refs->branches[2].full_name, "refs/heads/up-\xe9");
  ASSERT_EQ(refs->tags.size(), 1u);
  EXPECT_EQ(refs->tags[0], (TagRef{"refs/tags/t-\xe9t\xe9", "t-\xe9t\xe9", base, base}));
}

}  // namespace
}  // namespace ovix::git
