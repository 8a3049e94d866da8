/*
 * Tests reading and writing of the TOML config file on real files in temporary folders. The
 * ConfigDocument tests cover parsing, serialising and the atomic write, which goes through a
 * temporary file in the target's folder and needs a held ConfigWriterLock. The PreviewSave tests
 * go through persist_preview_preferences, which edits the existing text in place so that comments
 * and layout survive. In the failure cases, what was there before must stay as it was, with no
 * temporary file left behind.
 */
#include "config/config_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "config/document.hpp"
#include "config/preview_save.hpp"
#include "support/temp_dir.hpp"

namespace ovix::config {
namespace {

namespace fs = std::filesystem;
using theme::ColorDepth;

// Sorted because directory iteration has no defined order; the callers compare the result with a
// fixed list.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Documents are compared, not texts: the writer may choose other quotes or another layout as long
// as parsing its output gives an equal document.
TEST(ConfigDocument, WritingReadsBackAsTheSameDocument) {
  // Values the writer's literal and multi-line forms would get wrong, and other kinds of value.
  const char* texts[] = {
      "a = \"x\\n'''y\"\n",
      "a = \"\\nstarts with a line break\"\n",
      "a = \"tab\\tand 'quote' \\\"dq\\\" \\\\ \\u0001 \\u007f \\r\\n\"\n",
      "[keymap]\n\"<c-a>\" = \"app.quit\"\n\"\" = \"x\"\n\"a.b\" = \"y\"\n\"\u00e9\" = \"z\"\n",
      "x = [{ a = 1 }, { b = 2 }]\n[[t]]\nq = 1\n[[t]]\nq = 2\n",
      "d = 1979-05-27T07:32:00Z\nf = 1.5\ng = inf\nh = 0x10\ni = -7\n",
      "p = { layout = \"unified\" }\n[a.b.c]\nx = 1\n[a]\ny = 2\n",
  };
  for (const char* text : texts) {
    auto document = parse_document(text);
    ASSERT_TRUE(document) << text;
    auto written = serialise_document(*document);
    ASSERT_TRUE(written) << text;
    // The rows all hold at least one key, so the text is not empty and back() is valid.
    EXPECT_EQ(written->back(), '\n');
    auto reread = parse_document(*written);
    ASSERT_TRUE(reread) << *written << "\n" << reread.error().display();
    EXPECT_EQ(*reread, *document) << *written;
  }
  // The empty document is the exception to the final line break: its text is empty.
  EXPECT_EQ(serialise_document(toml::table{}), "");
}

TEST(ConfigDocument, TextThatWouldNotReadBackIsNeverWritten) {
  // The writer leaves these keys bare, which is not TOML; a binding of the ' key is valid.
  for (const char* text : {"[keymap]\n\"'\" = \"app.quit\"\n", "[keymap]\n\"a'\" = \"app.quit\"\n",
                           "\"a\\tb\" = 1\n", "\"a\\nb\" = 1\n"}) {
    auto document = parse_document(text);
    ASSERT_TRUE(document) << text;
    // Parsing succeeded, so the refusal comes from the serialiser, which compares its own text
    // with the document before handing it out. The caller gets an InvalidData error in place of a
    // file that could not be loaded again.
    auto written = serialise_document(*document);
    ASSERT_FALSE(written) << text << " gave:\n" << *written;
    EXPECT_EQ(written.error().kind, FileErrorKind::InvalidData);
    EXPECT_EQ(written.error().text, "the TOML writer's text does not read back as the document");
  }
}

// A file that does not exist counts as an empty configuration, while one that exists but cannot be
// parsed is an error.
TEST(ConfigDocument, ReadingAMissingFileGivesAnEmptyDocument) {
  test::TempDir dir;
  auto missing = read_document(dir / "none.toml");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());

  dir.write("bad.toml", "x = \n");
  auto bad = read_document(dir / "bad.toml");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, FileErrorKind::InvalidData);
  // Searching backwards from position 0 makes this a prefix test. The line "x = " has four
  // characters, so the missing value is reported at column 5, followed by the line itself.
  EXPECT_EQ(bad.error().text.rfind("line 1, column 5:\n  x = \n", 0), 0u) << bad.error().text;

  // The single byte 0xe9 is a letter in Latin-1 but an incomplete sequence in UTF-8.
  dir.write("latin1.toml", "a = \"\xe9\"\n");
  auto latin1 = read_document(dir / "latin1.toml");
  ASSERT_FALSE(latin1);
  EXPECT_EQ(latin1.error().text, "file content is not valid UTF-8");
}

// A name is a dot, the target's file name, a marker, the process id and the attempt number. When
// the file name is not valid UTF-8, config.toml stands in for it.
TEST(ConfigDocument, TemporaryNames) {
  EXPECT_EQ(temporary_file_name("/c/config.toml", 4711, 0), ".config.toml.ovix-config-4711-0.tmp");
  EXPECT_EQ(temporary_file_name("/c/my.toml", 12, 999), ".my.toml.ovix-config-12-999.tmp");
  EXPECT_EQ(temporary_file_name("/c/\xff.toml", 12, 3), ".config.toml.ovix-config-12-3.tmp");
}

TEST(ConfigDocument, WriteSkipsAStaleTemporaryFile) {
  ConfigWriterLock writer;
  auto held = writer.lock();
  ASSERT_TRUE(held);
  test::TempDir dir;
  // Has to match the name the writer tries first, which uses this process's id and attempt 0;
  // otherwise the write would not meet the stale file at all.
  const std::string stale = ".config.toml.ovix-config-" + std::to_string(::getpid()) + "-0.tmp";
  dir.write(stale, "stale");
  ASSERT_TRUE(write_atomically(*held, dir / "config.toml", *parse_document("a = 1\n")));
  EXPECT_EQ(dir.read("config.toml"), "a = 1\n");
  // The occupied name is passed over, neither overwritten nor removed, and the write succeeds
  // under a later attempt number.
  EXPECT_EQ(dir.read(stale), "stale");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{stale, "config.toml"}));
}

TEST(ConfigDocument, ANameThatIsNotUtf8StillGetsItsFile) {
  ConfigWriterLock writer;
  auto held = writer.lock();
  ASSERT_TRUE(held);
  // Notes the name of each file opened for creation and then forwards to the real call, so the
  // write still happens on disk. The list is mutable because open is const in the base class.
  struct Recorder : platform::FileCalls {
    mutable std::vector<std::string> created;
    int open(const char* path, int flags, mode_t mode) const override {
      if ((flags & O_CREAT) != 0) created.push_back(fs::path(path).filename().string());
      return FileCalls::open(path, flags, mode);
    }
  } calls;
  test::TempDir dir;
  const fs::path target = dir / "\xff.toml";
  ASSERT_TRUE(write_atomically(*held, target, *parse_document("a = 1\n"), calls));
  // A single creation is expected, and it is the temporary file under its substitute name; the
  // target itself is not opened with O_CREAT.
  EXPECT_EQ(calls.created, std::vector<std::string>{temporary_file_name("config.toml", ::getpid(), 0)});
  // The substitute is used for the temporary name only, and the target keeps its raw byte.
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"\xff.toml"});
}

TEST(ConfigDocument, FailedWritesReportTheErrorAndLeaveNoTemporaryFile) {
  ConfigWriterLock writer;
  auto held = writer.lock();
  ASSERT_TRUE(held);
  test::TempDir dir;
  // A folder in the target's place makes the write fail late, after the temporary file was made,
  // so the check below shows that the cleanup runs.
  fs::create_directory(dir / "config.toml");
  auto over_folder = write_atomically(*held, dir / "config.toml", *parse_document("a = 1\n"));
  ASSERT_FALSE(over_folder);
  EXPECT_EQ(over_folder.error().kind, FileErrorKind::Io);
  EXPECT_EQ(over_folder.error().text, "Is a directory (os error 21)");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"config.toml"});

  // Takes up the name of every attempt from 0 to kTemporaryAttempts - 1, so the writer runs out of
  // names and reports AlreadyExists and not a general Io error.
  for (unsigned n = 0; n < platform::kTemporaryAttempts; ++n) {
    dir.write(temporary_file_name(dir / "other.toml", ::getpid(), n), "");
  }
  auto no_name = write_atomically(*held, dir / "other.toml", toml::table{});
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error().kind, FileErrorKind::AlreadyExists);
  EXPECT_EQ(no_name.error().text, "could not reserve an atomic config temporary file");
}

// Saves to a path two folders below the temporary directory. Neither folder exists at first, so a
// test that does not write the file beforehand also exercises their creation.
class PreviewSave : public ::testing::Test {
 protected:
  fs::path path() const { return dir_ / "deep/er/config.toml"; }
  std::expected<void, ConfigFileError> save(const PreviewPreferences& preferences) {
    auto held = writer_.lock();
    // An ASSERT cannot be used here, because it returns without a value and this function has a
    // result.
    EXPECT_TRUE(held);
    return persist_preview_preferences(*held, path(), ColorDepth::TrueColor, preferences);
  }
  ConfigWriterLock writer_;
  test::TempDir dir_;
};

// Each field differs from the defaults that PreviewPreferences{} writes, which are unified, patch,
// exact and false, so a field that was not saved would show.
constexpr PreviewPreferences kToggled{PreviewLayout::Intraline, PreviewScope::WholeFile, WhitespaceMode::IgnoreAllSpace,
                                      true};

TEST_F(PreviewSave, NoFileYetGetsFoldersAndOnlyThePreviewTable) {
  ASSERT_TRUE(save(kToggled));
  EXPECT_EQ(dir_.read("deep/er/config.toml"),
            "[preview]\n"
            "layout = \"intraline\"\n"
            "scope = \"whole-file\"\n"
            "whitespace = \"ignore-all-space\"\n"
            "word-wrap = true\n");
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "deep").c_str(), &info), 0);
  // Folders created by the save are open to their owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PreviewSave, ChangesOnlyTheLinesOfTheSavedKeys) {
  // In the first row layout and word-wrap change where they stand, and the missing scope and
  // whitespace go after word-wrap, the table's last key, not at the end of the file. A file
  // without a final line break gets one before the new table. The dotted row also binds the ' key,
  // which serialise_document refuses, so it passes only if the old text is edited and not written
  // anew from the document.
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"comments, order and other tables stay; missing keys follow the table's last key",
       "# my settings\n[keymap]\ngg = \"motion.top\" # jump\n[preview]\nlayout = \"intraline\"\n"
       "word-wrap = true\n[trust]\nrepositories = [\"/r\"]\n",
       "# my settings\n[keymap]\ngg = \"motion.top\" # jump\n[preview]\nlayout = \"unified\"\n"
       "word-wrap = false\nscope = \"patch\"\nwhitespace = \"exact\"\n[trust]\nrepositories = [\"/r\"]\n"},
      {"indentation, spacing, quotes of the key and trailing comments stay",
       "[ preview ] # mine\n  \"layout\"='intraline'   # wide\nscope = \"whole-file\"\n\twhitespace = \"exact\"\n"
       "word-wrap = true\n",
       "[ preview ] # mine\n  \"layout\"=\"unified\"   # wide\nscope = \"patch\"\n\twhitespace = \"exact\"\n"
       "word-wrap = false\n"},
      {"no preview table: added at the end after a blank line", "# only a comment\n[appearance]\ntheme = \"terminal\"",
       "# only a comment\n[appearance]\ntheme = \"terminal\"\n\n[preview]\nlayout = \"unified\"\nscope = \"patch\"\n"
       "whitespace = \"exact\"\nword-wrap = false\n"},
      {"line endings of the file are kept", "[preview]\r\nlayout = \"intraline\"\r\n# end\r\n",
       "[preview]\r\nlayout = \"unified\"\r\nscope = \"patch\"\r\nwhitespace = \"exact\"\r\nword-wrap = false\r\n"
       "# end\r\n"},
      {"an inline table is edited inside its braces", "# kept\npreview = { layout = \"intraline\" } # inline\n",
       "# kept\npreview = { layout = \"unified\", scope = \"patch\", whitespace = \"exact\", word-wrap = false } # "
       "inline\n"},
      {"dotted keys are edited where they stand",
       "preview.layout = \"intraline\"  # dotted\n[keymap]\n\"'\" = \"app.quit\"\n",
       "preview.layout = \"unified\"  # dotted\npreview.scope = \"patch\"\npreview.whitespace = \"exact\"\n"
       "preview.word-wrap = false\n[keymap]\n\"'\" = \"app.quit\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("deep/er/config.toml", c.before);
    // The defaults are saved, so a row's value changes only where it differs from them: whitespace
    // = "exact" in the second row stays as it is.
    ASSERT_TRUE(save(PreviewPreferences{}));
    EXPECT_EQ(dir_.read("deep/er/config.toml"), c.after);
  }
}

TEST_F(PreviewSave, KeepsTheFileModeAndLeavesNoTemporaryFile) {
  dir_.write("deep/er/config.toml", "[preview]\nword-wrap = true\n");
  ::chmod(path().c_str(), 0600);
  ASSERT_TRUE(save(PreviewPreferences{}));
  struct stat info {};
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  // An atomic write puts a new file in the old one's place, so the mode has to be carried over to
  // it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(entries(dir_ / "deep/er"), std::vector<std::string>{"config.toml"});
}

TEST_F(PreviewSave, APreviewRecordThatIsNoTableIsRefusedAndTheFileKept) {
  // Written as an array, the record passes the schema, but there is no table to set keys in.
  const std::string text = "# mine\npreview = [\"unified\", \"patch\", \"exact\", false]\n";
  dir_.write("deep/er/config.toml", text);
  auto saved = save(kToggled);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, "[preview] must be a table");
  // The refusal comes before anything is written, and the comment in the file is still there.
  EXPECT_EQ(dir_.read("deep/er/config.toml"), text);
  EXPECT_EQ(entries(dir_ / "deep/er"), std::vector<std::string>{"config.toml"});
}

TEST_F(PreviewSave, AFileThatDoesNotLoadIsLeftByteForByte) {
  // Three ways to fail loading: broken syntax, a layout value that is not known, and a byte that
  // is not UTF-8. They share one message, unlike read_document, which tells the details.
  for (const char* text : {"[preview\nlayout = 1\n", "[preview]\nlayout = \"wide\"\n", "a = \"\xff\"\n"}) {
    dir_.write("deep/er/config.toml", text);
    auto saved = save(kToggled);
    ASSERT_FALSE(saved) << text;
    EXPECT_EQ(saved.error().kind, FileErrorKind::InvalidData);
    EXPECT_EQ(saved.error().text, "user config is unreadable or invalid");
    // Saving must not replace a file it could not understand, since that would lose the user's
    // other settings.
    EXPECT_EQ(dir_.read("deep/er/config.toml"), text);
    EXPECT_EQ(entries(dir_ / "deep/er"), std::vector<std::string>{"config.toml"});
  }
}

}  // namespace
}  // namespace ovix::config
