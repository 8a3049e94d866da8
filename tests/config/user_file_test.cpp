// What may sit at the user configuration path besides a plain file: a link into a dotfiles
// checkout, a link to nothing, a FIFO, a device, a file far too large. Both writers (the preview
// save and the trust write) go through each.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "config/config_file.hpp"
#include "config/preview_save.hpp"
#include "config/repository_config.hpp"
#include "config/trust.hpp"
#include "config/user_config.hpp"
#include "config/writer_lock.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace ovix::config {
namespace {

namespace fs = std::filesystem;
using theme::ColorDepth;

// Both writers share `save`, so each test can put them through the same situation and compare the
// outcome.
enum class Writer { PreviewSave, Trust };
constexpr Writer kWriters[] = {Writer::PreviewSave, Writer::Trust};

std::string name_of(Writer writer) { return writer == Writer::PreviewSave ? "preview save" : "trust"; }

// Lists names only, sorted because directory iteration has no fixed order. Comparing the full list
// also catches a temporary file left behind by a writer.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A temporary HOME whose user configuration is found the usual way, at .config/ovix/config.toml.
class UserFile : public ::testing::Test {
 protected:
  UserFile() {
    fs::create_directories(home_ / ".config/ovix");
    fs::create_directories(home_ / "dotfiles");
    fs::create_directories(home_ / "repo");
  }

  // Dereferencing is fine as long as `HOME` is set, which the fixture sees to. `OVIX_CONFIG` must
  // be unset in the environment, since it would take precedence and lead out of the temporary
  // home.
  fs::path path() const { return *user_config_path(); }

  // Empty when the writer succeeded, else the text it failed with.
  std::string save(Writer writer) {
    auto held = writer_.lock();
    EXPECT_TRUE(held);
    // The two writers report failure differently. The preview save returns either a result or an
    // error; the trust write always returns a state, and its failure is an error-level diagnostic
    // in front. Milder diagnostics in that place do not count as a failure.
    if (writer == Writer::PreviewSave) {
      auto saved = persist_preview_preferences(*held, path(), ColorDepth::TrueColor, PreviewPreferences{});
      return saved ? std::string() : saved.error().text;
    }
    const auto state = persist_repository_trust(*held, path(), ColorDepth::TrueColor, home_ / "repo");
    if (!state.diagnostics.empty() && state.diagnostics[0].severity == DiagnosticSeverity::Error) {
      return state.diagnostics[0].message;
    }
    return {};
  }

  // The order of these members matters: `home_env_` is initialised from `home_`, and destruction
  // in reverse order ends both overrides before the directory goes.
  test::TempDir home_;
  test::ScopedEnv home_env_{"HOME", home_.path().string()};
  test::ScopedEnv xdg_env_{"XDG_CONFIG_HOME", std::nullopt};
  ConfigWriterLock writer_;
};

TEST_F(UserFile, SavingThroughALinkWritesTheFileItNamesAndKeepsTheLink) {
  const std::string before = "[keymap]\nq = \"app.quit\"\n";
  for (const Writer writer : kWriters) {
    for (const bool relative : {true, false}) {
      const std::string label = name_of(writer) + (relative ? ", relative link" : ", absolute link");
      // Every round starts from the same text, since the writer before has added its table to it.
      home_.write("dotfiles/ovix.toml", before);
      // An unusual mode makes it visible if a save replaces the file without carrying over its
      // permissions.
      fs::permissions(home_ / "dotfiles/ovix.toml", static_cast<fs::perms>(0640));
      // A relative link is resolved from the folder holding the link, so two steps up from
      // `.config/ovix` lead to the home directory.
      const fs::path link_text = relative ? fs::path("../../dotfiles/ovix.toml") : home_ / "dotfiles/ovix.toml";
      // Removes the link itself and not the file it names. In the first round there is nothing to
      // remove, which is not an error.
      fs::remove(path());
      fs::create_symlink(link_text, path());

      EXPECT_EQ(save(writer), "") << label;
      ASSERT_TRUE(fs::is_symlink(path())) << label;
      EXPECT_EQ(fs::read_symlink(path()), link_text) << label;
      const std::string after = home_.read("dotfiles/ovix.toml");
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // user's text is still the beginning of the file.
      EXPECT_EQ(after.rfind("[keymap]\nq = \"app.quit\"\n", 0), 0u) << label << ":\n" << after;
      EXPECT_NE(after.find(writer == Writer::PreviewSave ? "[preview]" : "[trust]"), std::string::npos) << label;
      struct stat info {};
      ASSERT_EQ(::stat((home_ / "dotfiles/ovix.toml").c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0640u) << label;
      // Both folders are checked for leftovers, the link's and the target's, as a temporary file
      // could have been made in either.
      EXPECT_EQ(entries(home_ / ".config/ovix"), std::vector<std::string>{"config.toml"}) << label;
      EXPECT_EQ(entries(home_ / "dotfiles"), std::vector<std::string>{"ovix.toml"}) << label;
    }
  }
}

TEST_F(UserFile, ALinkToNothingIsRefusedAndNothingIsWritten) {
  fs::create_symlink("../../dotfiles/ovix.toml", path());
  // The message gives the link's folder joined with the link's text, with the `..` parts left in,
  // so the expected path is built the same way.
  const std::string missing = (home_ / ".config/ovix/../../dotfiles/ovix.toml").string();
  const std::pair<Writer, std::string> expected[] = {
      {Writer::PreviewSave, "symbolic link names a missing file: " + missing},
      {Writer::Trust, "could not atomically persist repository trust: symbolic link names a missing file: " + missing},
  };
  // A link to nothing is not treated like a missing file, which a save would create: the link
  // stays and no target appears in `dotfiles`.
  for (const auto& [writer, text] : expected) {
    EXPECT_EQ(save(writer), text) << name_of(writer);
    EXPECT_TRUE(fs::is_symlink(path())) << name_of(writer);
    EXPECT_EQ(entries(home_ / ".config/ovix"), std::vector<std::string>{"config.toml"}) << name_of(writer);
    EXPECT_EQ(entries(home_ / "dotfiles"), std::vector<std::string>{}) << name_of(writer);
  }
}

// Writes a small configuration into a FIFO whenever someone opens it for reading, until
// destroyed, so a reader that wrongly waits on the FIFO gets text and the test fails instead of
// hanging.
class FifoFeeder {
 public:
  explicit FifoFeeder(fs::path fifo)
      : thread_([this, fifo = std::move(fifo)] {
          while (!stop_) {
            // Opened without blocking, a FIFO that has no reader fails at once, so the loop sleeps
            // a millisecond and checks `stop_` again. A blocking open would wait for a reader, and
            // the destructor's join could then hang.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
              continue;
            }
            const std::string_view text = "[keymap]\nq = \"app.quit\"\n";
            [[maybe_unused]] const auto wrote = ::write(fd, text.data(), text.size());
            ::close(fd);
          }
        }) {}
  ~FifoFeeder() {
    // The flag must be set before the join, as the thread ends only when it sees it.
    stop_ = true;
    thread_.join();
  }
  // The thread's function holds `this`, so the object has to stay where it was built.
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

 private:
  // Declared before `thread_` because members are initialised in this order and the thread reads
  // the flag as soon as it starts.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(UserFile, OnlyARegularFileWithinTheLimitIsReadAndNothingElseIsWritten) {
  // 2 bytes for `# `, 1048574 of `x` and 1 for the newline make 1048577.
  const std::string over_limit = "# " + std::string(kMaxConfigFileBytes - 2, 'x') + "\n";  // one byte over
  // `make` puts the entry at the path, `reason` is the part of the message that differs, and
  // `unchanged` checks afterwards that the same entry is still there. For the FIFO and the link
  // that check reads only the entry's status or link text and never opens it.
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string reason;
    std::function<bool(const fs::path&)> unchanged;
  } cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file",
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file",
       [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero"; }},
      {"oversized",
       [&](const fs::path& p) {
         // The helper takes names relative to the temporary home, so the full path is turned back
         // into one.
         home_.write(fs::relative(p, home_.path()).string(), over_limit);
       },
       "file is 1048577 bytes, more than the limit of 1048576 bytes",
       [&](const fs::path& p) { return home_.read(fs::relative(p, home_.path()).string()) == over_limit; }},
  };
  for (const auto& c : cases) {
    fs::remove(path());
    c.make(path());
    // Lives for one round only, so the feeding thread has ended before the next round removes the
    // FIFO.
    std::optional<FifoFeeder> feeder;
    if (fs::is_fifo(fs::symlink_status(path()))) feeder.emplace(path());
    const auto loaded = load_user_config(path(), ColorDepth::TrueColor);
    EXPECT_EQ(loaded.state.user_status, UserConfigStatus::Unavailable) << c.name;
    ASSERT_EQ(loaded.state.diagnostics.size(), 1u) << c.name;
    EXPECT_EQ(loaded.state.diagnostics[0].message,
              "could not read file: " + c.reason + "; built-in defaults are active")
        << c.name;
    // Both writers load the file before changing it, so what cannot be read is not overwritten.
    // Each has its own wording for this.
    EXPECT_EQ(save(Writer::PreviewSave), "user config is unreadable or invalid") << c.name;
    EXPECT_EQ(save(Writer::Trust), "trust was not persisted because the existing user config is unreadable or invalid")
        << c.name;
    EXPECT_TRUE(c.unchanged(path())) << c.name;
    EXPECT_EQ(entries(home_ / ".config/ovix"), std::vector<std::string>{"config.toml"}) << c.name;
  }
}

TEST_F(UserFile, AFileAtTheLimitIsRead) {
  // The two setting lines take 30 bytes, `# ` 2 and the last newline 1, which is 33, so the filler
  // brings the file to exactly the limit. The assertion below confirms the sum before the load is
  // judged.
  home_.write(".config/ovix/config.toml",
              "[input]\nmouse-capture = false\n# " + std::string(kMaxConfigFileBytes - 33, 'x') + "\n");
  ASSERT_EQ(fs::file_size(path()), kMaxConfigFileBytes);
  const auto loaded = load_user_config(path(), ColorDepth::TrueColor);
  EXPECT_EQ(loaded.state.user_status, UserConfigStatus::Loaded);
  // The setting stands at the top of the file, so this shows the content was applied and not just
  // accepted for its size.
  EXPECT_FALSE(loaded.state.settings.mouse_capture);
}

}  // namespace
}  // namespace ovix::config
