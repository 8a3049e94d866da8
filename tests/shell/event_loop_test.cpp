// The event loop on a real repository, with a pipe for the keyboard and a screen that tells when
// a text was drawn: a result sent by a job ends the loop's wait by itself.
#include "shell/event_loop.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app_script/app_script.hpp"
#include "support/git_repo.hpp"
#include "theme/theme.hpp"

namespace ovix::shell {
namespace {

using Result = std::expected<void, platform::IoError>;

// Takes every mode switch without doing anything.
class NoModes final : public terminal::TerminalBackend {
 public:
  Result set_raw_mode(bool) override { return {}; }
  Result set_alternate_screen(bool) override { return {}; }
  Result set_cursor_hidden(bool) override { return {}; }
  Result set_mouse_capture(bool) override { return {}; }
  Result write_sequence(std::string_view) override { return {}; }
};

// The toolkit's screen: keeps every byte written and wakes whoever waits for a text.
class WatchedScreen final : public tui::Backend {
 public:
  std::expected<tui::Size, platform::IoError> size() override { return tui::Size{100, 30}; }
  Result write(std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    written_ += bytes;
    changed_.notify_all();
    return {};
  }
  bool wait_for(const std::string& text) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return written_.find(text) != std::string::npos; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string written_;
};

TEST(EventLoop, AResultFromAJobIsDrawnWithoutAKeyOrATick) {
  test::GitRepo repo;
  repo.commit_file("README.md", "hello\n", "init");
  repo.sh("echo new > wakeful.txt");

  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  auto input = terminal::Input::open(keys[0], keys[0]);
  ASSERT_TRUE(input.has_value());
  auto modes = terminal::TerminalModes::open({}, false, false, std::make_shared<NoModes>());
  ASSERT_TRUE(modes.has_value());
  auto screen = std::make_unique<WatchedScreen>();
  WatchedScreen& watched = *screen;
  ShellTerminal shell(tui::Terminal(std::move(screen)), std::move(*modes), theme::Theme{},
                      terminal::TerminalCapabilities{});
  Workers workers;
  app::App app = app_script::start_app(repo.path(), {}, 100, 30);
  LoopState loop = initial_loop_state(app, Clock::now());
  // No tick while the test runs: once the first frame started the load, only a result can end a
  // wait that no key ends.
  loop.tick_deadline = Clock::now() + std::chrono::hours(1);

  Result ended;
  std::thread runner([&] { ended = run_event_loop(loop, app, shell, workers, *input); });
  const bool drawn = watched.wait_for("wakeful");
  ASSERT_EQ(::write(keys[1], "q", 1), 1);
  runner.join();
  EXPECT_TRUE(drawn) << "the loaded repository waited for a key or a tick";
  EXPECT_TRUE(ended.has_value());
  EXPECT_NE(app.repository.ready(), nullptr);
  ::close(keys[0]);
  ::close(keys[1]);
}

}  // namespace
}  // namespace ovix::shell
