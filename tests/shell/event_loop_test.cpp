// The event loop on a real repository, with a pipe for the keyboard and a screen that tells when
// a text was drawn: a result sent by a job ends the loop's wait by itself.
#include "shell/event_loop.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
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

// The toolkit's screen: keeps every byte written and wakes whoever waits for a text. Told of a
// frame's writes on the loop's own thread, so `on_write` may look at what the loop owns.
class WatchedScreen final : public tui::Backend {
 public:
  std::expected<tui::Size, platform::IoError> size() override { return tui::Size{100, 30}; }
  Result write(std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    written_ += bytes;
    if (on_write) on_write(written_);
    changed_.notify_all();
    return {};
  }
  std::function<void(const std::string& written)> on_write;
  bool wait_for(const std::string& text) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return written_.find(text) != std::string::npos; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string written_;
};

// The loop on a repository with one untracked file `wakeful.txt` holding `content`, on a thread
// of its own, with a pipe for its keys. No tick comes while it runs: once the first frame started
// the load, only a result can end a wait that no key ends.
class LoopOnRepository {
 public:
  explicit LoopOnRepository(const std::string& content) {
    repo_.commit_file("README.md", "hello\n", "init");
    repo_.sh("echo " + content + " > wakeful.txt");
    if (::pipe(keys_) != 0) throw std::runtime_error("no pipe for the keys");
    auto input = terminal::Input::open(keys_[0], keys_[0]);
    auto modes = terminal::TerminalModes::open({}, false, false, std::make_shared<NoModes>());
    if (!input || !modes) throw std::runtime_error("no terminal for the loop");
    input_.emplace(std::move(*input));
    auto screen = std::make_unique<WatchedScreen>();
    screen_ = screen.get();
    shell_.emplace(tui::Terminal(std::move(screen)), std::move(*modes), theme::Theme{},
                   terminal::TerminalCapabilities{});
    app_.emplace(app_script::start_app(repo_.path(), {}, 100, 30));
    loop_ = initial_loop_state(*app_, Clock::now());
    loop_.tick_deadline = Clock::now() + std::chrono::hours(1);
  }
  ~LoopOnRepository() {
    ::close(keys_[0]);
    ::close(keys_[1]);
  }

  WatchedScreen& screen() { return *screen_; }
  Workers& workers() { return workers_; }
  const app::App& app() const { return *app_; }

  void start() {
    runner_ = std::thread([this] { ended_ = run_event_loop(loop_, *app_, *shell_, workers_, *input_); });
  }
  // Quits with `q` and waits for the loop to end; whether it ended without an error.
  bool quit() {
    const bool sent = ::write(keys_[1], "q", 1) == 1;
    runner_.join();
    return sent && ended_.has_value();
  }

 private:
  test::GitRepo repo_;
  int keys_[2] = {-1, -1};
  std::optional<terminal::Input> input_;
  WatchedScreen* screen_ = nullptr;
  std::optional<ShellTerminal> shell_;
  Workers workers_;
  std::optional<app::App> app_;
  LoopState loop_;
  std::thread runner_;
  Result ended_;
};

TEST(EventLoop, AResultFromAJobIsDrawnWithoutAKeyOrATick) {
  LoopOnRepository run("new");
  run.start();
  const bool drawn = run.screen().wait_for("wakeful");
  EXPECT_TRUE(run.quit());
  EXPECT_TRUE(drawn) << "the loaded repository waited for a key or a tick";
  EXPECT_NE(run.app().repository.ready(), nullptr);
}

// A loaded repository is on screen before the reads its result asks for start: the first frame
// that shows its file is drawn while the preview's diff has not been asked for, and the preview
// still follows without a key or a tick.
TEST(EventLoop, ALoadIsDrawnBeforeThePreviewItAsksForStarts) {
  LoopOnRepository run("zebracontent");
  std::optional<bool> preview_asked_at_first_sight;
  run.screen().on_write = [&](const std::string& written) {
    if (!preview_asked_at_first_sight && written.find("wakeful") != std::string::npos) {
      preview_asked_at_first_sight = run.workers().diff.slot().running();
    }
  };
  run.start();
  const bool previewed = run.screen().wait_for("zebracontent");
  EXPECT_TRUE(run.quit());
  ASSERT_TRUE(preview_asked_at_first_sight.has_value());
  EXPECT_FALSE(*preview_asked_at_first_sight) << "the preview's diff started before the load was drawn";
  EXPECT_TRUE(previewed) << "the preview waited for a key or a tick";
}

}  // namespace
}  // namespace ovix::shell
