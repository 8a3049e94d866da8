/*
 * Checks how the NUL-terminated records of Git's status output become a StatusMap ordered by path,
 * and which error a bad record gives. Small builders write record text, the fixture hands it to
 * parse with a temporary folder as root, and the tests look at the resulting entries or the error
 * text. Since the presence of tracked paths is looked up below that root, files a test expects to
 * be found must be written before it parses. Long generated outputs check that reading in pieces
 * gives the same result as reading from the start. The StatusFields tests call the field parsers
 * directly, and one test feeds in the output of a real repository.
 */
#include "git/status/status_reader.hpp"

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "git/status/load_status.hpp"
#include "git/status/status_fields.hpp"
#include "platform/fd.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/smaps.hpp"
#include "support/temp_dir.hpp"

namespace ovix::git::status {
namespace {

using namespace std::string_literals;

// The builders below use A as the HEAD id and B as the index id, so a test can tell from index_id
// which field was read. B also mixes upper and lower case digits.
const std::string kIdA(40, 'a');
const std::string kIdB = "0123456789abcdefABCDEF0123456789abcdef01";
const std::string kIdC(40, 'c');
// Git prints an id of zeros where there is no object; the reader turns it into an absent value.
const std::string kZeros(40, '0');

// A record followed by its NUL.
std::string rec(const std::string& text) { return text + '\0'; }

// The modes are those of HEAD, index and worktree in that order. The path comes last and takes the
// rest of the record, so it may hold spaces.
std::string ordinary(const std::string& xy, const std::string& path, const std::string& modes = "100644 100644 100644") {
  return rec("1 " + xy + " N... " + modes + " " + kIdA + " " + kIdB + " " + path);
}

// An unmerged record has four modes, for stages 1, 2, 3 and the worktree, but only three ids,
// since the worktree file has none.
std::string unmerged(const std::string& xy, const std::string& modes, const std::string& ids, const std::string& path) {
  return rec("u " + xy + " N... " + modes + " " + ids + " " + path);
}

// Runs the reader against a temporary folder that is new for each test, so a tracked path is
// missing unless the test has written it.
class StatusReaderTest : public ::testing::Test {
 protected:
  // A failed parse is recorded and an empty map returned: the fatal ASSERT macros cannot be used
  // in a function that returns a value. The error is read only when the check has failed.
  StatusMap parse_ok(const std::string& output) {
    auto map = parse(root_.path(), output);
    EXPECT_TRUE(map.has_value()) << map.error().display();
    return map ? std::move(*map) : StatusMap{};
  }
  // Returns an empty string when the parse succeeds, so the caller's comparison with the expected
  // text fails as well.
  std::string parse_error(const std::string& output) {
    auto map = parse(root_.path(), output);
    EXPECT_FALSE(map.has_value());
    return map ? "" : map.error().display();
  }

  test::TempDir root_;
};

TEST_F(StatusReaderTest, EmptyOutputAndEmptyRecords) {
  EXPECT_TRUE(parse_ok("").empty());
  // An empty record between two others is skipped, not refused.
  auto map = parse_ok(rec("? x") + rec("") + rec("? y"));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(parse_error("? x"), "status contains an unterminated record");
  // Unterminated is checked before any record is read.
  EXPECT_EQ(parse_error(rec("x") + "? y"), "status contains an unterminated record");
}

TEST_F(StatusReaderTest, HeaderAndIgnoredRecordsAreSkipped) {
  auto map = parse_ok(rec("# branch.oid " + kIdA) + rec("! build/out.o") + rec("? new"));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_TRUE(map.contains("new"));
}

TEST_F(StatusReaderTest, OrdinaryRecordKeepsSpacesInItsPath) {
  // Written so that the lookup below the root finds it and presence comes out as Present.
  root_.write("file name   with spaces", "x");
  auto map = parse_ok(ordinary(".M", "file name   with spaces"));
  ASSERT_EQ(map.size(), 1u);
  const auto& [path, entry] = *map.begin();
  EXPECT_EQ(path, "file name   with spaces");
  EXPECT_EQ(entry.index_code, std::nullopt);
  EXPECT_EQ(entry.worktree_code, ChangeCode::Modified);
  // 33188 is octal 100644: the field is read as octal, not as decimal digits.
  EXPECT_EQ(entry.index_mode, 33188u);
  EXPECT_EQ(entry.worktree_mode, 33188u);
  EXPECT_EQ(entry.index_id, kIdB);
  EXPECT_EQ(entry.presence, WorktreePresence::Present);
  EXPECT_FALSE(entry.submodule_commit_changed || entry.submodule_tracked_changes || entry.submodule_untracked_changes);
  EXPECT_FALSE(entry.original_path || entry.stages || entry.conflict);
}

TEST_F(StatusReaderTest, ZeroModesFallBack) {
  // Deleted in the index: the HEAD mode stands for the index; deleted in the worktree: the index
  // mode stands for the worktree.
  auto map = parse_ok(ordinary("D.", "gone", "100755 000000 000000") + ordinary(".D", "lost", "100644 120000 000000"));
  EXPECT_EQ(map.at("gone").index_mode, 0100755u);
  // The fallback goes one step only: with no index mode either, the worktree mode stays absent.
  EXPECT_EQ(map.at("gone").worktree_mode, std::nullopt);
  EXPECT_EQ(map.at("lost").index_mode, 0120000u);
  EXPECT_EQ(map.at("lost").worktree_mode, 0120000u);
  EXPECT_EQ(map.at("lost").presence, WorktreePresence::Missing);
  // A zero index id is absent.
  auto zero = parse_ok(rec("1 A. N... 000000 100644 100644 " + kZeros + " " + kZeros + " new"));
  EXPECT_EQ(zero.at("new").index_id, std::nullopt);
}

TEST_F(StatusReaderTest, RenameTakesTheNextRecordAsItsSource) {
  // A rename has a score, R100, before its new path, and the old path follows as a record of its
  // own. Three records therefore give two entries.
  auto map = parse_ok(rec("2 R. N... 100644 100644 100644 " + kIdA + " " + kIdB + " R100 new dir/name") +
                      rec("old name") + rec("? other"));
  ASSERT_EQ(map.size(), 2u);
  const auto& entry = map.at("new dir/name");
  EXPECT_EQ(entry.original_path, std::filesystem::path("old name"));
  EXPECT_EQ(entry.index_code, ChangeCode::Renamed);
  EXPECT_EQ(entry.worktree_code, std::nullopt);
  EXPECT_FALSE(map.contains("old name"));
  EXPECT_EQ(parse_error(rec("2 R. N... 100644 100644 100644 " + kIdA + " " + kIdB + " R100 new")),
            "status rename record is missing its original path");
  // An empty record is skipped elsewhere, but it cannot stand for the source of a rename.
  EXPECT_EQ(parse_error(rec("2 R. N... 100644 100644 100644 " + kIdA + " " + kIdB + " R100 new") + rec("")),
            "status rename record is missing its original path");
}

TEST_F(StatusReaderTest, UnmergedRecordsCarryStagesAndConflictKind) {
  auto map = parse_ok(unmerged("UU", "100644 100644 100644 100644", kIdA + " " + kIdB + " " + kIdC, "both"));
  const auto& entry = map.at("both");
  EXPECT_EQ(entry.conflict, ConflictKind::BothModified);
  ASSERT_TRUE(entry.stages.has_value());
  // Slot i holds stage i + 1, so the ids A, B and C land in the slots 0, 1 and 2.
  EXPECT_EQ((*entry.stages)[0], (UnmergedStage{kIdA, 0100644}));
  EXPECT_EQ((*entry.stages)[1], (UnmergedStage{kIdB, 0100644}));
  EXPECT_EQ((*entry.stages)[2], (UnmergedStage{kIdC, 0100644}));
  // The index id is that of stage 2.
  EXPECT_EQ(entry.index_id, kIdB);
  EXPECT_EQ(entry.index_code, ChangeCode::Unmerged);
  EXPECT_EQ(entry.worktree_code, ChangeCode::Unmerged);

  // Zero mode and zero id together mean that the stage does not exist. The index mode then comes
  // from stage 2, 100755, and the worktree mode from the fourth field, 100644.
  auto no_base = parse_ok(unmerged("AA", "000000 100755 100644 100644", kZeros + " " + kIdB + " " + kIdC, "added"));
  const auto& added = no_base.at("added");
  EXPECT_EQ(added.conflict, ConflictKind::BothAdded);
  EXPECT_FALSE((*added.stages)[0].has_value());
  EXPECT_EQ(added.index_mode, 0100755u);
  EXPECT_EQ(added.worktree_mode, 0100644u);

  // No stage 2 and no worktree file: both modes fall back to stage 1.
  auto theirs = parse_ok(unmerged("DU", "100600 000000 100644 000000", kIdA + " " + kZeros + " " + kIdC, "theirs"));
  EXPECT_EQ(theirs.at("theirs").index_mode, 0100600u);
  EXPECT_EQ(theirs.at("theirs").worktree_mode, 0100600u);
  // Only the modes fall back to stage 1; the id of a missing stage 2 stays absent.
  EXPECT_EQ(theirs.at("theirs").index_id, std::nullopt);

  // Mode and id of a stage must be both there or both zero. Here stage 1 has an id without a mode,
  // and in the next case stage 2 has a mode without an id.
  EXPECT_EQ(parse_error(unmerged("UU", "000000 100644 100644 100644", kIdA + " " + kIdB + " " + kIdC, "x")),
            "status contains a malformed unmerged stage record");
  EXPECT_EQ(parse_error(unmerged("UU", "100644 100644 100644 100644", kIdA + " " + kZeros + " " + kIdC, "x")),
            "status contains a malformed unmerged stage record");
}

TEST_F(StatusReaderTest, ConflictKindsFromTheLetterPair) {
  struct Case {
    const char* xy;
    ConflictKind kind;
  };
  // Each case gives all three stages, so the kind can come only from the two letters. "MM" and
  // ".." stand for pairs without a kind of their own: they are accepted as OtherUnmerged, not
  // refused.
  const Case cases[] = {{"AU", ConflictKind::AddedByUs},     {"UA", ConflictKind::AddedByThem},
                        {"DU", ConflictKind::DeletedByUs},   {"UD", ConflictKind::DeletedByThem},
                        {"AA", ConflictKind::BothAdded},     {"DD", ConflictKind::BothDeleted},
                        {"UU", ConflictKind::BothModified},  {"MM", ConflictKind::OtherUnmerged},
                        {"..", ConflictKind::OtherUnmerged}};
  for (const auto& c : cases) {
    auto map = parse_ok(unmerged(c.xy, "100644 100644 100644 100644", kIdA + " " + kIdB + " " + kIdC, "p"));
    EXPECT_EQ(map.at("p").conflict, c.kind) << c.xy;
  }
  auto other = parse_ok(unmerged("MM", "100644 100644 100644 100644", kIdA + " " + kIdB + " " + kIdC, "p"));
  // The two letters are still read as change codes of their own, whatever the conflict kind.
  EXPECT_EQ(other.at("p").index_code, ChangeCode::Modified);
  EXPECT_EQ(other.at("p").worktree_code, ChangeCode::Modified);
}

TEST_F(StatusReaderTest, UntrackedRecord) {
  root_.write("dir/new.txt", "x");
  auto map = parse_ok(rec("? dir/new.txt"));
  const auto& entry = map.at("dir/new.txt");
  EXPECT_EQ(entry.index_code, std::nullopt);
  // Untracked files have no record of modes or ids, so apart from the Added code and the presence
  // there is nothing to fill in.
  EXPECT_EQ(entry.worktree_code, ChangeCode::Added);
  EXPECT_EQ(entry.presence, WorktreePresence::Present);
  EXPECT_EQ(entry.index_mode, std::nullopt);
}

TEST_F(StatusReaderTest, RepeatedPathsAreCombined) {
  // Later records fill in or replace, but do not clear. Modified comes from the first, since ".."
  // has no code to put in its place; Added comes from the untracked record; the id C is the last
  // one printed. The submodule flags add up: tracked changes from the first record, new commit and
  // untracked files from the third.
  auto map = parse_ok(rec("1 M. S.M. 160000 160000 160000 " + kIdA + " " + kIdB + " sub") + rec("? sub") +
                      rec("1 .. SC.U 160000 160000 160000 " + kIdA + " " + kIdC + " sub"));
  ASSERT_EQ(map.size(), 1u);
  const auto& entry = map.at("sub");
  EXPECT_EQ(entry.index_code, ChangeCode::Modified);
  EXPECT_EQ(entry.worktree_code, ChangeCode::Added);
  EXPECT_EQ(entry.index_id, kIdC);
  EXPECT_TRUE(entry.submodule_commit_changed);
  EXPECT_TRUE(entry.submodule_tracked_changes);
  EXPECT_TRUE(entry.submodule_untracked_changes);
}

TEST_F(StatusReaderTest, MapIsInComponentOrder) {
  // In plain byte order "a-b" would come before "a/b", because '-' is less than '/'. Component
  // order keeps everything below "a" next to it.
  auto map = parse_ok(rec("? a-b") + rec("? a/b") + rec("? a") + rec("? a/b/c"));
  std::vector<std::string> keys;
  for (const auto& [path, entry] : map) keys.push_back(path.string());
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "a/b", "a/b/c", "a-b"}));

  // Tracked changes, then untracked paths: two sorted runs that interleave, and a repeat.
  auto runs = parse_ok(ordinary(".M", "b") + ordinary(".M", "d/x") + rec("? a") + rec("? c") + rec("? d/w") +
                       rec("? d/x") + rec("? e"));
  keys.clear();
  for (const auto& [path, entry] : runs) keys.push_back(path.string());
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c", "d/w", "d/x", "e"}));
  // "d/x" is in both runs. The untracked record has no id, so the tracked one's id stays, while
  // its later Added replaces Modified.
  EXPECT_EQ(runs.at("d/x").index_id, kIdB);
  EXPECT_EQ(runs.at("d/x").worktree_code, ChangeCode::Added);
}

TEST_F(StatusReaderTest, ARepeatedPathAcrossManyRunsKeepsTheOrderGitPrintedItIn) {
  // The records of "p" carry the ids A, B, C in that order, each in another ascending run; the
  // id printed last must win however the runs are merged.
  const auto with_id = [](const std::string& id) {
    return rec("1 .M N... 100644 100644 100644 " + kIdA + " " + id + " p");
  };
  // Each drop in path order starts a new run, so "p" meets its repeats at different distances. The
  // last layout also puts two of its records side by side, where equal paths must keep their order
  // too.
  const std::vector<std::string> layouts{
      with_id(kIdA) + rec("? a") + with_id(kIdB) + rec("? b") + with_id(kIdC),
      rec("? z") + with_id(kIdA) + rec("? y") + rec("? a") + with_id(kIdB) + rec("? q") + rec("? c") + with_id(kIdC),
      with_id(kIdA) + with_id(kIdB) + rec("? o") + rec("? n") + rec("? m") + with_id(kIdC) + rec("? a"),
  };
  for (const auto& output : layouts) {
    auto map = parse_ok(output);
    std::vector<std::string> keys;
    for (const auto& [path, entry] : map) keys.push_back(path.string());
    // These names have one component each, so string order and the map's component order agree
    // here.
    EXPECT_TRUE(std::ranges::is_sorted(keys)) << testing::PrintToString(keys);
    EXPECT_EQ(std::ranges::count(keys, "p"), 1);
    EXPECT_EQ(map.at("p").index_id, kIdC);
  }
}

TEST_F(StatusReaderTest, AnUntrackedPathIsPresentOnGitsWordATrackedOneIsLookedFor) {
  // Nothing is written: Git lists an untracked path because it has just found it, so the reader
  // does not ask the file system again; a tracked path's presence is still looked up.
  auto map = parse_ok(ordinary(".M", "tracked-gone") + rec("? untracked-gone"));
  EXPECT_EQ(map.at("tracked-gone").presence, WorktreePresence::Missing);
  EXPECT_EQ(map.at("untracked-gone").presence, WorktreePresence::Present);
}

TEST_F(StatusReaderTest, ManyTrackedPathsAreEachLookedForThemselves) {
  // Enough tracked records that the lookups are shared out: each entry still gets its own answer,
  // and a path Git reports twice keeps the answer of its last record.
  constexpr int kPaths = 9001;
  std::string output;
  for (int i = 0; i < kPaths; ++i) {
    const std::string name = "d" + std::to_string(i % 10) + "/f" + std::to_string(i);
    if (i % 7 == 0) {
      // An ofstream does not create folders, so the folder has to be there first; asking again for
      // one that exists is no error.
      std::filesystem::create_directories(root_.path() / ("d" + std::to_string(i % 10)));
      std::ofstream(root_.path() / name) << "x";
    }
    output += ordinary(".M", name);
  }
  // Both repeat paths from the loop, so the map must not grow. f0 exists on disk and gets a second
  // tracked record. f1 was not written, but its last record is untracked and so makes it present
  // without a lookup.
  output += ordinary("M.", "d0/f0") + rec("? d1/f1");
  auto map = parse_ok(output);
  ASSERT_EQ(map.size(), static_cast<std::size_t>(kPaths));
  for (int i = 0; i < kPaths; ++i) {
    const std::string name = "d" + std::to_string(i % 10) + "/f" + std::to_string(i);
    // 1 is no multiple of 7: that entry is present only through the untracked record added after
    // the loop.
    const auto expected = i % 7 == 0 || i == 1 ? WorktreePresence::Present : WorktreePresence::Missing;
    ASSERT_EQ(map.at(name).presence, expected) << name;
  }
  EXPECT_EQ(map.at("d0/f0").index_code, ChangeCode::Modified);
}

TEST_F(StatusReaderTest, MalformedRecordsAreRefusedWithTheirText) {
  // Starts with a space, so it can follow the modes directly.
  const std::string ids = " " + kIdA + " " + kIdB;
  struct Case {
    std::string output;
    std::string text;
  };
  // An unknown type byte is shown as the character with the same number: 0xe9 becomes two bytes of
  // UTF-8, while the control character 0x85 is escaped. Fields are split at single spaces, so a
  // double space before the path leaves an empty field and is refused. With two bad letters, as in
  // "QZ", the first is named. A mode must be octal, which rules out 100648 and -1. The two bad ids
  // fail for different reasons: 41 digits, and 40 characters ending in 'g'.
  const Case cases[] = {
      {rec("x whatever"), "status contains an unsupported record type 'x'"},
      {rec("\x1b"), "status contains an unsupported record type '\\u{1b}'"},
      {rec("\\"), "status contains an unsupported record type '\\\\'"},
      {rec("'"), "status contains an unsupported record type '\\''"},
      {rec("\t"), "status contains an unsupported record type '\\t'"},
      {rec("\xe9"), "status contains an unsupported record type '\xc3\xa9'"},
      {rec("\x85"), "status contains an unsupported record type '\\u{85}'"},
      {rec("1 .M N... 100644 100644 100644" + ids), "status contains a malformed ordinary record"},
      {rec("1 .M N... 100644 100644 100644 " + kIdA + "  " + kIdB + " p"),
       "status contains a malformed ordinary record"},
      {rec("1"), "status contains a malformed ordinary record"},
      {rec("2 R. N... 100644 100644 100644" + ids + " p") + rec("o"), "status contains a malformed rename record"},
      {rec("u UU N... 100644 100644 100644 100644 p"), "status contains a malformed unmerged record"},
      {rec("?"), "status contains a malformed untracked record"},
      {rec("??"), "status contains a malformed untracked record"},
      {rec("?x p"), "status contains a malformed untracked record"},
      {rec("1 M N... 100644 100644 100644" + ids + " p"), "status contains a malformed XY record"},
      {rec("1 MMM N... 100644 100644 100644" + ids + " p"), "status contains a malformed XY record"},
      {rec("u U N... 100644 100644 100644 100644 " + kIdA + " " + kIdB + " " + kIdC + " p"),
       "status contains a malformed XY record"},
      {rec("1 .Q N... 100644 100644 100644" + ids + " p"), "status contains an unsupported change code 'Q'"},
      {rec("1 QZ N... 100644 100644 100644" + ids + " p"), "status contains an unsupported change code 'Q'"},
      {rec("u UQ N... 100644 100644 100644 100644 " + kIdA + " " + kIdB + " " + kIdC + " p"),
       "status contains an unsupported change code 'Q'"},
      // The path is read before the XY field.
      {rec("1 QQ N... 100644 100644 100644" + ids + " ../x"), "status path contains non-normal components"},
      {rec("? ./x"), "status path contains non-normal components"},
      {rec("? /etc/passwd"), "status path contains non-normal components"},
      {rec("? a/../../x"), "status path contains non-normal components"},
      {rec("2 R. N... 100644 100644 100644" + ids + " R100 new") + rec("../old"),
       "status path contains non-normal components"},
      {rec("1 .M N... 100644 100648 100644" + ids + " p"), "status mode is invalid"},
      {rec("1 .M N... 100644 100644 -1" + ids + " p"), "status mode is invalid"},
      {rec("1 .M N... 100644 100644 100644 " + kIdA + " " + kIdA + "a p"), "status object ID is invalid"},
      {rec("1 .M N... 100644 100644 100644 " + kIdA + " " + std::string(39, 'a') + "g p"),
       "status object ID is invalid"},
      {rec("1 .M SCMX 100644 100644 100644" + ids + " p"), "status submodule field is invalid"},
      {rec("1 .M N..U 100644 100644 100644" + ids + " p"), "status submodule field is invalid"},
  };
  // The whole text is compared, so a change in the wording of a message has to be made here as
  // well.
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.output), c.text) << c.output;
}

TEST_F(StatusReaderTest, FirstBadRecordWinsAndNothingIsReturned) {
  // The good record before the bad one is given up too, and the unsupported type 'z' after it is
  // not what gets reported.
  auto result = parse(root_.path(), rec("? good") + rec("1 .Q N... 100644 100644 100644 " + kIdA + " " + kIdB + " p") +
                                        rec("z"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, StatusParseError::Kind::UnsupportedChangeCode);
  EXPECT_EQ(result.error().byte, 'Q');
}

// An output long enough to be read in pieces side by side: renames with long paths and short
// sources, so most places where a piece would start fall on a source, which reads as a record of
// its own ("? ..." or "1 ...") when taken for one.
std::string renames(int count, bool backwards = false) {
  std::string output;
  for (int n = 0; n < count; ++n) {
    const int i = backwards ? count - 1 - n : n;
    // Adding 100,000 gives each number six digits, so the order of the names is the order of the
    // numbers. Each rename record then takes 276 bytes with its NUL, against at most 8 for a
    // source numbered below 10,000. A cut at an arbitrary byte thus nearly always lands in a
    // rename record, and the next record to start is its source.
    const std::string path = std::string(150, 'p') + "/" + std::to_string(100'000 + i);
    // Both forms go wrong visibly if taken for records: "? s0" would add an untracked entry, and
    // "1 s1" would be refused as malformed.
    const std::string source = i % 2 == 0 ? "? s" + std::to_string(i) : "1 s" + std::to_string(i);
    output += rec("2 R. N... 100644 100644 100644 " + kIdA + " " + kIdB + " R100 " + path) + rec(source);
  }
  return output;
}

TEST_F(StatusReaderTest, ALongOutputReadsAsOneReadingFromTheStart) {
  // In Git's order, and backwards, where every piece ends out of order with the next.
  constexpr int kRecords = 8000;
  for (const bool backwards : {false, true}) {
    auto map = parse_ok(renames(kRecords, backwards));
    // A source read as an untracked record would raise this count.
    ASSERT_EQ(map.size(), static_cast<std::size_t>(kRecords));
    int i = 0;
    // The expected names run upwards for both directions, since the map's order does not depend on
    // the order of the records.
    for (const auto& [path, entry] : map) {
      ASSERT_EQ(path.string(), std::string(150, 'p') + "/" + std::to_string(100'000 + i)) << backwards;
      const std::string source = (i % 2 == 0 ? "? s" : "1 s") + std::to_string(i);
      ASSERT_EQ(entry.original_path, RepoPath(source));
      ASSERT_EQ(entry.index_code, ChangeCode::Renamed);
      ++i;
    }
  }
}

// A large output's entries are one array advised for huge pages, its paths plain heap pages: a
// path kept after the map is dropped holds its 64 KiB chunk, where a huge page under it would
// keep its 2 MiB after everything around it was released.
TEST_F(StatusReaderTest, ALargeOutputsEntriesAskForHugePagesAndItsPathsDoNot) {
  if (!test::huge_pages_available()) GTEST_SKIP() << "no transparent huge pages here";
  std::string output;
  // With at least 68 characters, a name is too long for the buffer inside a std::string, so its
  // text lies apart from the entry.
  for (int i = 0; i < 100'000; ++i) output += rec("? folder/" + std::string(60, 'u') + std::to_string(i));
  auto map = parse_ok(output);
  ASSERT_EQ(map.size(), 100'000U);
  // Taken while the map is alive, as the addresses below are looked up in this snapshot.
  const auto all = test::mappings();
  const test::Mapping* entries = test::mapping_holding(all, &*map.begin());
  ASSERT_NE(entries, nullptr);
  EXPECT_TRUE(entries->advised_huge());
  std::size_t i = 0;
  for (const auto& [path, entry] : map) {
    // Looks at every 997th path, 101 of them, to keep the search through the mappings short.
    if (i++ % 997 != 0) continue;
    const test::Mapping* held = test::mapping_holding(all, path.c_str());
    ASSERT_NE(held, nullptr) << path;
    ASSERT_FALSE(held->advised_huge()) << path;
  }
}

TEST_F(StatusReaderTest, TheFirstBadRecordOfALongOutputWinsWhereverItIs) {
  // Bad records in a table of places: the error is always the first one's.
  const std::string body = renames(8000);
  const auto at = [&](std::size_t fraction) {
    // The start of the rename record nearest after that share of the output.
    return body.find(std::string_view("\0" "2 R.", 5), body.size() * fraction / 8) + 1;
  };
  // The shares are in eighths of the output. The bad records lie far apart, close together, or,
  // with 8, one at the very end.
  for (const auto& [first, second] : std::vector<std::pair<std::size_t, std::size_t>>{{1, 7}, {6, 7}, {3, 5}, {7, 8}}) {
    std::string output = body;
    // The end needs its own case: a search from there finds nothing, and npos + 1 would wrap round
    // to 0, the start of the output.
    const std::size_t later = second == 8 ? output.size() : at(second);
    // The later record goes in first. Both places are computed on the unchanged body, so inserting
    // the earlier one first would shift the later.
    output.insert(later, rec("Y"));
    output.insert(at(first), rec("X"));
    auto result = parse(root_.path(), output);
    ASSERT_FALSE(result.has_value()) << first << " " << second;
    EXPECT_EQ(result.error().kind, StatusParseError::Kind::UnsupportedRecordType);
    EXPECT_EQ(result.error().byte, 'X') << first << " " << second;
  }
}

TEST(StatusFields, Paths) {
  // A "." inside the path is accepted and kept, although a leading "./" is refused above.
  EXPECT_EQ(parse_path("a/./b").value(), std::filesystem::path("a/./b"));
  EXPECT_TRUE(paths_equal(parse_path("a//b").value().native(), "a/b"));
  // Only a component that is exactly ".." is refused; names that begin or end with two dots are
  // ordinary.
  EXPECT_TRUE(parse_path("..a/b..").has_value());
  EXPECT_TRUE(parse_path("\xc3\xa9t\xc3\xa9").has_value());
  EXPECT_EQ(parse_path(".").error().kind, StatusParseError::Kind::NonNormalPath);
  EXPECT_EQ(parse_path("a/..").error().kind, StatusParseError::Kind::NonNormalPath);
  // Not UTF-8: legal on Linux, kept byte for byte for the commands that pass it back to Git.
  EXPECT_EQ(parse_path("\xc0\xaf").value().native(), "\xc0\xaf");
  EXPECT_EQ(parse_path("d\xe9j\xe0/caf\xe9").value().native(), "d\xe9j\xe0/caf\xe9");
}

// Git's own output for names that are not UTF-8: a modified, an untracked and a renamed Latin-1
// name, next to an ordinary file.
TEST(StatusReader, NamesThatAreNotUtf8KeepTheirBytes) {
  test::GitRepo repo;
  // The two forms of the renamed file differ in one byte, so a reader that replaced bytes outside
  // UTF-8 with a common mark could not tell them apart.
  repo.sh(
      "printf one > 'caf\xe9.txt' && printf two > 'r\xe9sum\xe9' && printf x > plain && git add -A && "
      "git commit -qm first && printf changed > 'caf\xe9.txt' && printf new > '\xe0 faire' && "
      "git mv 'r\xe9sum\xe9' 'r\xe9sum\xe8' && printf y > plain");
  std::string args;
  for (auto arg : kStatusArgs) args += " " + std::string(arg);
  // The arguments are the reader's own list, so the test also covers the format they ask for. The
  // -c option belongs to git itself and must come before the subcommand.
  auto map = parse(repo.path(), repo.git("-c core.quotepath=false" + args));
  ASSERT_TRUE(map.has_value()) << map.error().display();
  // The rename counts once, under its new name, which makes four entries with the two modified
  // files and the untracked one.
  ASSERT_EQ(map->size(), 4u);
  const auto& modified = map->at(RepoPath("caf\xe9.txt"));
  EXPECT_EQ(modified.worktree_code, ChangeCode::Modified);
  EXPECT_EQ(modified.presence, WorktreePresence::Present);
  EXPECT_EQ(map->at(RepoPath("\xe0 faire")).worktree_code, ChangeCode::Added);
  const auto& renamed = map->at(RepoPath("r\xe9sum\xe8"));
  EXPECT_EQ(renamed.index_code, ChangeCode::Renamed);
  ASSERT_TRUE(renamed.original_path.has_value());
  EXPECT_EQ(renamed.original_path->native(), "r\xe9sum\xe9");
  EXPECT_EQ(map->at(RepoPath("plain")).worktree_code, ChangeCode::Modified);
}

TEST(StatusFields, Modes) {
  EXPECT_EQ(parse_mode("100644").value(), 0100644u);
  // One leading plus sign is accepted; a second, or one without digits, is refused below.
  EXPECT_EQ(parse_mode("+755").value(), 0755u);
  // Zero is a valid mode that means none, so the call succeeds with an absent value.
  EXPECT_EQ(parse_mode("000000").value(), std::nullopt);
  // Eleven octal digits reach the largest 32-bit value. The next number, 40000000000, is 2 to the
  // power of 32 and is refused as too large.
  EXPECT_EQ(parse_mode("37777777777").value(), 0xffffffffu);
  for (const char* bad : {"", "+", "++1", "8", "1009", "40000000000", " 1", "0x1", "\xd9\xa1"}) {
    EXPECT_FALSE(parse_mode(bad).has_value()) << bad;
  }
}

TEST(StatusFields, ObjectIds) {
  // The digits come back in the case they were given in.
  EXPECT_EQ(parse_object_id(kIdB).value(), kIdB);
  EXPECT_EQ(parse_object_id(std::string(64, 'f')).value(), std::string(64, 'f'));
  // Zeros are accepted at both lengths, 40 and 64, and give an absent id. Other lengths are an
  // error, as the loop shows with one digit too few or too many.
  EXPECT_EQ(parse_object_id(kZeros).value(), std::nullopt);
  EXPECT_EQ(parse_object_id(std::string(64, '0')).value(), std::nullopt);
  for (const std::string& bad : {std::string(41, 'a'), std::string(39, 'a'), std::string(63, 'a'), std::string{}}) {
    EXPECT_FALSE(parse_object_id(bad).has_value()) << bad;
  }
}

TEST(StatusFields, Submodules) {
  EXPECT_EQ(parse_submodule("N...").value(), (SubmoduleFlags{}));
  // A submodule without changes gives the same flags as a path that is no submodule.
  EXPECT_EQ(parse_submodule("S...").value(), (SubmoduleFlags{}));
  // The flags stand for new commit, tracked changes and untracked files, in the order of the
  // letters C, M and U.
  EXPECT_EQ(parse_submodule("SC.U").value(), (SubmoduleFlags{true, false, true}));
  EXPECT_EQ(parse_submodule("S.M.").value(), (SubmoduleFlags{false, true, false}));
  // Each letter has its fixed place, so "SMC." fails though its letters are known. After N only
  // dots may follow, and the field must be four characters long.
  for (const char* bad : {"N..U", "NC..", "S..X", "SCMU.", "SCM", "X...", "SMC."}) {
    EXPECT_FALSE(parse_submodule(bad).has_value()) << bad;
  }
}

TEST(StatusFields, WorktreePresence) {
  test::TempDir root;
  root.write("file", "x");
  // A link to nothing still counts as present: the lookup is about the entry itself and must not
  // follow it.
  ASSERT_EQ(::symlink("nowhere", (root / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop", (root / "loop").c_str()), 0);
  // Looked for by the joined path and from the root's folder alike.
  const platform::Fd folder(::open(root.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.is_open());
  // With -1 there is no open folder, so the path is looked for as root and name joined. The
  // folder's descriptor stays open to the end of the test, and both ways must give the same
  // answers.
  for (const int root_fd : {-1, folder.get()}) {
    SCOPED_TRACE(root_fd);
    EXPECT_EQ(worktree_presence(root.path(), "file", root_fd), WorktreePresence::Present);
    EXPECT_EQ(worktree_presence(root.path(), "dangling", root_fd), WorktreePresence::Present);
    EXPECT_EQ(worktree_presence(root.path(), "absent", root_fd), WorktreePresence::Missing);
    EXPECT_EQ(worktree_presence(root.path(), "absent/below", root_fd), WorktreePresence::Missing);
    // A folder replaced by a file.
    EXPECT_EQ(worktree_presence(root.path(), "file/below", root_fd), WorktreePresence::Missing);
    // Neither there nor gone: a symbolic-link loop on the way.
    EXPECT_EQ(worktree_presence(root.path(), "loop/below", root_fd), WorktreePresence::Unknown);
  }
}

}  // namespace
}  // namespace ovix::git::status
