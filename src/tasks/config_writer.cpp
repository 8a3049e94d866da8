/*
 * Runs configuration loads and preview saves on their own threads and hands the results back
 * through two channels. Starting a job takes the next number from a shared counter on the calling
 * thread, and that number later tells whether the result is still the newest. Jobs get copies or
 * shared pointers, never the writer itself, so a detached load can outlive it. Loads and saves
 * count separately, so a reload never makes a save stale, but both work with the same writer lock.
 */
#include "tasks/config_writer.hpp"

#include <system_error>
#include <utility>

#include "app/effect.hpp"
#include "platform/fault_hook.hpp"
#include "platform/log.hpp"
#include "tasks/job_thread.hpp"
#include "tasks/perform_config.hpp"

namespace ovix::tasks {

namespace {

using app::Action;
using app::Effect;

constexpr std::string_view kTarget = "ovix::tasks";

}  // namespace

// Makes both channels as temporaries and delegates, so that the private constructor can move the
// two ends of each pair into separate members.
ConfigWriter::ConfigWriter(std::optional<std::filesystem::path> user_path, theme::ColorDepth depth)
    : ConfigWriter(make_channel<ConfigLoadMessage>(), make_channel<Action::PreviewPreferencesSaved>(),
                   std::move(user_path), depth) {}

ConfigWriter::ConfigWriter(
    std::pair<Sender<ConfigLoadMessage>, Receiver<ConfigLoadMessage>> loads,
    std::pair<Sender<Action::PreviewPreferencesSaved>, Receiver<Action::PreviewPreferencesSaved>> saves,
    std::optional<std::filesystem::path> user_path, theme::ColorDepth depth)
    : load_sender_(std::move(loads.first)),
      save_sender_(std::move(saves.first)),
      load_receiver_(std::move(loads.second)),
      save_receiver_(std::move(saves.second)),
      user_path_(std::move(user_path)),
      load_sequence_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      save_sequence_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      writer_lock_(std::make_shared<config::ConfigWriterLock>()),
      depth_(depth) {}

// The joins run before any member is destroyed, so a save that finishes here still finds its
// receiver alive, though nobody will drain the answer.
ConfigWriter::~ConfigWriter() {
  auto threads = save_threads_.lock();
  if (!threads) return;  // a broken list: its threads are left detached when it goes
  for (auto& thread : **threads) thread.join();
}

ConfigWriter::Started ConfigWriter::save_preview_preferences(const config::PreviewPreferences& preferences) {
  // Raising the counter is what makes earlier saves stale: they compare their own number with this
  // shared value.
  const std::uint64_t sequence = ++*save_sequence_;
  std::optional<SaveThread> started;
  try {
    // The preferences and the depth are captured by value because the thread may run after the
    // caller's objects have changed or gone.
    started.emplace(std::thread([sender = save_sender_, user_path = user_path_, lock = writer_lock_,
                                 counter = save_sequence_, sequence, depth = depth_, preferences]() noexcept {
      try {
        run_save_preview_preferences(sender, user_path, *lock, *counter, sequence, depth, preferences);
      } catch (...) {
        // The exception has to end here: leaving a noexcept thread body would terminate the
        // process. The failed save sends no answer, so this log entry is its trace.
        platform::log::write(platform::log::Level::Error, kTarget, "background job failed",
                             {{"error", current_exception_text()}});
      }
    }));
  } catch (const std::system_error& error) {
    platform::IoError failure = platform::IoError::from_error_code(error.code());
    failure.step = "failed to spawn thread";
    return std::unexpected(std::move(failure));
  }
  // When the list is broken the handle stays in `started`, whose destructor detaches the thread;
  // the save still runs, but the destructor no longer waits for it.
  if (auto threads = save_threads_.lock()) (*threads)->push_back(std::move(*started));
  return {};
}

ConfigWriter::Started spawn_config_job(ConfigWriter& writer, ConfigJobKind kind, std::filesystem::path repository,
                                       std::uint64_t request_id) {
  auto sender = writer.load_sender_;
  auto user_path = writer.user_path_;
  // Numbered before the thread starts, so the order of calls decides which load is newest, not the
  // order of finishing. With loads 1 and 2 started, a late answer from 1 fails is_current_load,
  // since the counter stands at 2.
  const std::uint64_t sequence = ++*writer.load_sequence_;
  auto lock = writer.writer_lock_;
  return start_job_thread([kind, repository = std::move(repository), request_id, sender = std::move(sender),
                           user_path = std::move(user_path), lock = std::move(lock), sequence,
                           depth = writer.depth_]() mutable {
    run_config_job(kind, std::move(repository), request_id, sender, user_path, *lock, sequence, depth);
  });
}

void run_config_job(ConfigJobKind kind, std::filesystem::path repository, std::uint64_t request_id,
                    const Sender<ConfigLoadMessage>& sender, const std::optional<std::filesystem::path>& user_path,
                    config::ConfigWriterLock& writer_lock, std::uint64_t sequence, theme::ColorDepth depth) {
  platform::fault_in_job("config");
  const Effect effect = kind == ConfigJobKind::Reload ? Effect{Effect::LoadConfig{std::move(repository), request_id}}
                                                      : Effect{Effect::PersistTrust{std::move(repository), request_id}};
  // The job needs a ConfigLoaded result; std::get throws on any other alternative, and then
  // nothing is sent.
  auto action = perform_config(effect, user_path, depth, writer_lock);
  sender.send(ConfigLoadMessage{sequence, std::get<Action::ConfigLoaded>(std::move(action->value))});
}

void run_save_preview_preferences(const Sender<Action::PreviewPreferencesSaved>& sender,
                                  const std::optional<std::filesystem::path>& user_path,
                                  config::ConfigWriterLock& writer_lock,
                                  const std::atomic<std::uint64_t>& save_sequence, std::uint64_t sequence,
                                  theme::ColorDepth depth, const config::PreviewPreferences& preferences) {
  platform::fault_in_job("preview-save");
  // Reads the counter anew at each call, so it can turn false while the job runs. If save 2 starts
  // while save 1 is writing, the check after the write compares 2 with 1 and save 1 stays silent.
  const auto still_newest = [&] { return save_sequence.load() == sequence; };
  auto saved = perform_preview_save(user_path, depth, writer_lock, preferences, still_newest);
  if (saved && still_newest()) sender.send(std::move(*saved));
}

}  // namespace ovix::tasks
