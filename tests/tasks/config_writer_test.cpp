#include "tasks/config_writer.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <thread>

#include "config/repository_config.hpp"
#include "receive.hpp"
#include "support/temp_dir.hpp"

namespace ovix::tasks {
namespace {

namespace fs = std::filesystem;
using app::Action;
using theme::ColorDepth;

struct ConfigJobs : ::testing::Test {
  test::TempDir dir;
  fs::path user() const { return dir / "home/config.toml"; }
  fs::path repo() const { return dir / "repo"; }
  void SetUp() override { dir.write("repo/.ovix.toml", "[behavior]\nmouse-capture = false\n"); }
};

config::PreviewPreferences wrapping(bool word_wrap) {
  config::PreviewPreferences preferences;
  preferences.word_wrap = word_wrap;
  return preferences;
}

// Breaks `lock` as a job failing inside it would.
void break_lock(config::ConfigWriterLock& lock) {
  std::thread([&] {
    try {
      auto held = lock.lock();
      throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
  }).join();
  ASSERT_TRUE(lock.poisoned());
}

TEST_F(ConfigJobs, OnlyTheNewestLoadIsCurrentWhicheverAnswersFirst) {
  ConfigWriter writer(user(), ColorDepth::TrueColor);
  // A trust write, then a reload at once: the trust's answer is no longer the newest.
  ASSERT_TRUE(spawn_config_job(writer, ConfigJobKind::Trust, repo(), 4));
  ASSERT_TRUE(spawn_config_job(writer, ConfigJobKind::Reload, repo(), 5));
  std::map<std::uint64_t, ConfigLoadMessage> answers;
  for (int i = 0; i < 2; ++i) {
    auto message = test::receive(writer.load_receiver());
    ASSERT_TRUE(message.has_value());
    answers.emplace(message->sequence, std::move(*message));
  }
  ASSERT_EQ(answers.size(), 2U);
  EXPECT_FALSE(writer.is_current_load(1));
  EXPECT_TRUE(writer.is_current_load(2));
  EXPECT_EQ(answers.at(1).loaded.request_id, 4U);
  EXPECT_EQ(answers.at(2).loaded.request_id, 5U);
  EXPECT_EQ(answers.at(2).loaded.repository, repo());
  // The trust reached the file whatever the order of the two jobs.
  EXPECT_NE(dir.read("home/config.toml").find("[trust]"), std::string::npos);
}

TEST_F(ConfigJobs, OfThreeQuickSavesOnlyTheLastWritesAndAnswers) {
  auto [sender, receiver] = make_channel<Action::PreviewPreferencesSaved>();
  config::ConfigWriterLock lock;
  std::atomic<std::uint64_t> counter = 0;
  std::vector<std::thread> saves;
  {
    // All three wait for the lock; by the time they get it the third was started.
    auto held = lock.lock();
    ASSERT_TRUE(held);
    for (std::uint64_t sequence = 1; sequence <= 3; ++sequence) {
      counter = sequence;
      saves.emplace_back([&, sequence, clone = sender] {
        run_save_preview_preferences(clone, user(), lock, counter, sequence, ColorDepth::TrueColor,
                                     wrapping(sequence == 3));
      });
    }
  }
  for (auto& save : saves) save.join();
  auto answer = receiver.try_recv();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->error, std::nullopt);
  EXPECT_EQ(receiver.try_recv(), std::nullopt);
  EXPECT_NE(dir.read("home/config.toml").find("word-wrap = true"), std::string::npos);
}

TEST_F(ConfigJobs, DroppingTheWriterWaitsForTheSaveStartedLast) {
  {
    ConfigWriter writer(user(), ColorDepth::TrueColor);
    ASSERT_TRUE(writer.save_preview_preferences(wrapping(false)));
    ASSERT_TRUE(writer.save_preview_preferences(wrapping(true)));
  }
  EXPECT_NE(dir.read("home/config.toml").find("word-wrap = true"), std::string::npos);
}

TEST_F(ConfigJobs, WithoutAUserPathASaveSaysSo) {
  ConfigWriter writer(std::nullopt, ColorDepth::TrueColor);
  ASSERT_TRUE(writer.save_preview_preferences(wrapping(true)));
  auto answer = test::receive(writer.save_receiver());
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->error, "no writable platform user-config path is available");
}

TEST_F(ConfigJobs, ABrokenWriterLockRefusesTrustAndSavesWithTheirTexts) {
  config::ConfigWriterLock lock;
  break_lock(lock);

  auto [load_sender, loads] = make_channel<ConfigLoadMessage>();
  run_config_job(ConfigJobKind::Trust, repo(), 9, load_sender, user(), lock, 3, ColorDepth::TrueColor);
  auto loaded = loads.try_recv();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->sequence, 3U);
  ASSERT_FALSE(loaded->loaded.config.diagnostics.empty());
  EXPECT_EQ(loaded->loaded.config.diagnostics[0],
            (config::ConfigDiagnostic{config::DiagnosticSource::user(user()),
                                      "could not persist repository trust because the configuration writer is "
                                      "unavailable: poisoned lock: another task failed inside",
                                      config::DiagnosticSeverity::Error}));
  EXPECT_FALSE(fs::exists(user()));

  auto [save_sender, saves] = make_channel<Action::PreviewPreferencesSaved>();
  std::atomic<std::uint64_t> counter = 1;
  run_save_preview_preferences(save_sender, user(), lock, counter, 1, ColorDepth::TrueColor, wrapping(true));
  auto saved = saves.try_recv();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->error,
            "could not persist preview preferences because the configuration writer is unavailable: poisoned lock: "
            "another task failed inside");
  EXPECT_FALSE(fs::exists(user()));
}

}  // namespace
}  // namespace ovix::tasks
