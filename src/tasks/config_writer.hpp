#pragma once

// The configuration work of a run, off the user-interface thread: reloads of the user and
// repository configuration, trust writes, and preview-preference saves. One writer lock
// serialises every rewrite of the user file; only the newest reload is applied (by its sequence
// number, checked when drained) and only the newest preview save writes and answers. Preview-save
// threads are the only background threads that are waited for: dropping the writer joins them,
// in start order, so a preference changed just before quitting still reaches the file.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/action.hpp"
#include "config/settings.hpp"
#include "config/writer_lock.hpp"
#include "platform/breakable_lock.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"
#include "theme/color_depth.hpp"

namespace ovix::tasks {

// A finished configuration load (a reload, or the reload after a trust write) with the load
// sequence number of its job.
struct ConfigLoadMessage {
  std::uint64_t sequence = 0;
  app::Action::ConfigLoaded loaded;
};

enum class ConfigJobKind : std::uint8_t { Reload = 0, Trust = 1 };

// A preview-save thread; one that is still running when dropped unjoined is left detached.
class SaveThread {
 public:
  explicit SaveThread(std::thread thread) : thread_(std::move(thread)) {}
  SaveThread(SaveThread&&) noexcept = default;
  SaveThread& operator=(SaveThread&&) = delete;
  ~SaveThread() {
    if (thread_.joinable()) thread_.detach();
  }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

class ConfigWriter {
 public:
  using Started = std::expected<void, platform::IoError>;

  ConfigWriter(std::optional<std::filesystem::path> user_path, theme::ColorDepth depth);
  ConfigWriter(const ConfigWriter&) = delete;
  ConfigWriter& operator=(const ConfigWriter&) = delete;
  // Waits for every preview save started, in start order; nothing when the handle list is broken.
  ~ConfigWriter();

  // Starts one preview save of `preferences` and keeps its thread for the join.
  Started save_preview_preferences(const config::PreviewPreferences& preferences);

  // Whether `sequence` is the newest configuration load started.
  bool is_current_load(std::uint64_t sequence) const { return *load_sequence_ == sequence; }

  Receiver<ConfigLoadMessage>& load_receiver() { return load_receiver_; }
  Receiver<app::Action::PreviewPreferencesSaved>& save_receiver() { return save_receiver_; }

 private:
  friend Started spawn_config_job(ConfigWriter& writer, ConfigJobKind kind, std::filesystem::path repository,
                                  std::uint64_t request_id);

  ConfigWriter(
      std::pair<Sender<ConfigLoadMessage>, Receiver<ConfigLoadMessage>> loads,
      std::pair<Sender<app::Action::PreviewPreferencesSaved>, Receiver<app::Action::PreviewPreferencesSaved>> saves,
      std::optional<std::filesystem::path> user_path, theme::ColorDepth depth);

  Sender<ConfigLoadMessage> load_sender_;
  Sender<app::Action::PreviewPreferencesSaved> save_sender_;
  Receiver<ConfigLoadMessage> load_receiver_;
  Receiver<app::Action::PreviewPreferencesSaved> save_receiver_;
  std::optional<std::filesystem::path> user_path_;
  std::shared_ptr<std::atomic<std::uint64_t>> load_sequence_;
  std::shared_ptr<std::atomic<std::uint64_t>> save_sequence_;
  std::shared_ptr<config::ConfigWriterLock> writer_lock_;
  platform::BreakableLock<std::vector<SaveThread>> save_threads_;
  theme::ColorDepth depth_;
};

// Starts one detached configuration job: a reload of `repository`'s configuration, or a trust
// write of `repository` followed by the reload. Its answer carries the next load sequence number.
ConfigWriter::Started spawn_config_job(ConfigWriter& writer, ConfigJobKind kind, std::filesystem::path repository,
                                       std::uint64_t request_id);

// The configuration job's body: builds the state and sends it with `sequence`. A body that
// throws sends nothing.
void run_config_job(ConfigJobKind kind, std::filesystem::path repository, std::uint64_t request_id,
                    const Sender<ConfigLoadMessage>& sender, const std::optional<std::filesystem::path>& user_path,
                    config::ConfigWriterLock& writer_lock, std::uint64_t sequence, theme::ColorDepth depth);

// The preview save's body: under the writer lock, writes only while `sequence` is still the
// newest save, and answers only when it still is once done.
void run_save_preview_preferences(const Sender<app::Action::PreviewPreferencesSaved>& sender,
                                  const std::optional<std::filesystem::path>& user_path,
                                  config::ConfigWriterLock& writer_lock,
                                  const std::atomic<std::uint64_t>& save_sequence, std::uint64_t sequence,
                                  theme::ColorDepth depth, const config::PreviewPreferences& preferences);

}  // namespace ovix::tasks
