// Commit details: the ten-field record with its body rule, and real commits, including a
// revision that looks like an option.
#include <gtest/gtest.h>

#include "git/history/commit_details.hpp"
#include "support/git_repo.hpp"
#include "support/read_error.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::history {
namespace {

using test::describe;

// Forty hex digits each, so both pass as full object ids.
const std::string kA(40, 'a');
const std::string kB(40, 'b');

// Builds a record in the order id, parents, seven one-line fields, body. A zero byte follows each
// field but the body, which simply runs to the end of the output.
std::string details_output(const std::string& body, const std::string& parents = kB) {
  std::string out = kA + '\0' + parents + '\0';
  for (const char* field : {"Ann", "ann@example.invalid", "2024-01-02T03:04:05+01:00", "Cid", "cid@example.invalid",
                            "2024-01-03T03:04:05+01:00", "Subject line"}) {
    out += field;
    out += '\0';
  }
  return out + body;
}

// The program can be replaced, which lets a test put a recording git in the place of the real one.
GitSettings settings(std::string program = "git") {
  return GitSettings{std::move(program), std::chrono::seconds(30), 8 * 1024 * 1024, 64 * 1024};
}

TEST(CommitDetails, BodyLosesOnlyTrailingLineBreaks) {
  struct Case {
    std::string body;
    std::string expected;
  };
  // Only line breaks at the very end go, with or without a carriage return. Breaks inside the text
  // and trailing blanks stay, as in "a\r\nb  ". A zero byte in the body does not end it: of the 11
  // bytes in the last row, only the line break is lost.
  const Case cases[] = {
      {"", ""},
      {"\n", ""},
      {"one\n\ntwo\n", "one\n\ntwo"},
      {"text\n\n\n", "text"},
      {"text\r\n\r\n", "text"},
      {"a\r\nb  \n", "a\r\nb  "},
      {std::string("nul\0inside\n", 11), std::string("nul\0inside", 10)},
  };
  for (const Case& c : cases) {
    auto details = parse_commit_details(details_output(c.body));
    ASSERT_TRUE(details) << describe(details.error());
    EXPECT_EQ(details->body, c.expected);
  }
  // Two parents are separated by one blank and keep their order. The texts are all different, so
  // two fields read in the wrong order would show.
  auto d = parse_commit_details(details_output("", kB + " " + kA));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->id, kA);
  EXPECT_EQ(d->parents, (std::vector<std::string>{kB, kA}));
  EXPECT_EQ(d->author_name, "Ann");
  EXPECT_EQ(d->author_email, "ann@example.invalid");
  EXPECT_EQ(d->author_date, "2024-01-02T03:04:05+01:00");
  EXPECT_EQ(d->committer_name, "Cid");
  EXPECT_EQ(d->committer_email, "cid@example.invalid");
  EXPECT_EQ(d->committer_date, "2024-01-03T03:04:05+01:00");
  EXPECT_EQ(d->subject, "Subject line");
}

TEST(CommitDetails, RefusesMalformedOutput) {
  std::string nine = details_output("");
  // The last zero byte is the one before the empty body; cutting there removes the body field
  // itself, not just its contents.
  nine.erase(nine.rfind('\0'));  // nine fields: the subject is now the last
  struct Case {
    std::string output;
    std::string_view error;
  };
  // The third row puts a byte that is not UTF-8 in place of the first digit, and the fourth leaves
  // an id of 39 digits. In the last one the blank after the parent announces a second id, and the
  // empty text there is not one.
  const Case cases[] = {
      {nine, kDetailsFieldsMissing},
      {"", kDetailsFieldsMissing},
      {"\xff" + details_output("").substr(1), kTextFieldNotUtf8},
      {details_output("").substr(1), kObjectIdNotHex},
      {details_output("", kB + " "), kObjectIdNotHex},
  };
  for (const Case& c : cases) {
    auto details = parse_commit_details(c.output);
    ASSERT_FALSE(details) << c.error;
    EXPECT_EQ(describe(details.error()), c.error);
  }
}

TEST(CommitDetails, ReadsRealCommits) {
  test::GitRepo repo;
  std::string root = repo.commit_file("a.txt", "a\n", "Root only");
  // The first line becomes the subject. The blank line after it belongs to neither the subject nor
  // the body.
  repo.dir().write("msg", "Second\n\nBody line one\nBody line two\n\n\n");
  repo.sh("echo b > b.txt && git add b.txt && git commit -q -F msg");
  std::string second = repo.git("rev-parse HEAD").substr(0, 40);
  platform::CancelToken cancel;

  auto first = load_commit_details(repo.path(), root, settings(), cancel);
  ASSERT_TRUE(first) << describe(first.error());
  EXPECT_EQ(first->id, root);
  // An empty parents field means no parents, not one parent with an empty id.
  EXPECT_TRUE(first->parents.empty());
  EXPECT_EQ(first->subject, "Root only");
  EXPECT_EQ(first->body, "");
  EXPECT_EQ(first->author_email, "test@example.invalid");

  auto with_body = load_commit_details(repo.path(), second, settings(), cancel);
  ASSERT_TRUE(with_body) << describe(with_body.error());
  EXPECT_EQ(with_body->parents, (std::vector<std::string>{root}));
  EXPECT_EQ(with_body->body, "Body line one\nBody line two");
}

// A Latin-1 commit without an encoding header: one-line texts escaped, the body kept in lines.
TEST(CommitDetails, TextsThatAreNotUtf8) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  repo.sh("echo b > b.txt && git add b.txt");
  // The bytes \xe9 and \xe8 are Latin-1 letters and, in these places, not valid UTF-8.
  test::commit_exact_bytes(repo.path(), "Jos\xe9", "Corrig\xe9\n\nPremi\xe8re ligne\nDeux\n");
  platform::CancelToken cancel;
  auto details = load_commit_details(repo.path(), "HEAD", settings(), cancel);
  ASSERT_TRUE(details) << describe(details.error());
  // The bad byte is written out as four visible characters, a backslash, x, e and 9, so it can
  // still be told which byte it was.
  EXPECT_EQ(details->author_name, "Jos\\xe9");
  EXPECT_EQ(details->committer_name, "Jos\\xe9");
  EXPECT_EQ(details->subject, "Corrig\\xe9");
  // In the body the bad byte becomes the replacement character U+FFFD instead, and the line breaks
  // stay real ones.
  EXPECT_EQ(details->body, "Premi\ufffdre ligne\nDeux");
}

TEST(CommitDetails, OptionLikeRevisionStaysARevision) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  test::RecordingGit git;
  const std::string target = (repo.dir() / "leaked.txt").string();
  const std::string revision = "--output=" + target;
  platform::CancelToken cancel;
  auto details = load_commit_details(repo.path(), revision, settings(git.program()), cancel);
  ASSERT_FALSE(details);
  // Git's --output option would have created this file if the revision had been taken for an
  // option.
  EXPECT_FALSE(std::filesystem::exists(target));
  LoadFailure failure = history_failure(details.error());
  EXPECT_EQ(failure.kind, LoadFailureKind::Command);
  // Git ends with 128 on a fatal error; the message starts with that status and then goes on after
  // the colon.
  EXPECT_TRUE(failure.message.starts_with("Git exited unsuccessfully (Some(128)): ")) << failure.message;

  auto calls = git.calls();
  ASSERT_EQ(calls.size(), 1u);
  // The next check counts back two places from the end, which would wrap around on a shorter list.
  ASSERT_GE(calls[0].size(), 2u);
  // After --end-of-options Git takes the next argument as a revision even if it starts with
  // dashes, so the marker must come directly before it.
  EXPECT_EQ(calls[0][calls[0].size() - 2], "--end-of-options");
  EXPECT_EQ(calls[0].back(), revision);
}

TEST(CommitDetails, UnknownIdGivesTheExitText) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  platform::CancelToken cancel;
  // A well-formed id that no object has, so Git accepts its form and fails only when it looks for
  // the object.
  const std::string unknown(40, 'e');
  auto details = load_commit_details(repo.path(), unknown, settings(), cancel);
  ASSERT_FALSE(details);
  // std::get on the next line throws unless the error holds a process error, so malformed output
  // is ruled out first.
  ASSERT_FALSE(details.error().is_malformed());
  const auto& error = std::get<GitProcessError>(details.error().value);
  EXPECT_EQ(error.kind(), GitProcessError::Kind::Exited);
  // The message of the failure is the text of the process error, unchanged.
  EXPECT_EQ(history_failure(details.error()).message, error.display());
  EXPECT_TRUE(error.display().starts_with("Git exited unsuccessfully (Some(128)): fatal: bad object " + unknown))
      << error.display();
}

}  // namespace
}  // namespace ovix::git::history
