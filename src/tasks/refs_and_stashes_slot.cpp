/*
 * Ties two jobs to one request id and holds their cancel tokens, the only way to reach them once
 * started. `start` and `finish` change `running_` without a lock, so both belong on one thread.
 */
#include "tasks/refs_and_stashes_slot.hpp"

#include <utility>

namespace ovix::tasks {

RefsAndStashesSlot::RefsAndStashesSlot(Start refs, Start stashes)
    : RefsAndStashesSlot(make_channel<Result>(), std::move(refs), std::move(stashes)) {}

RefsAndStashesSlot::RefsAndStashesSlot(std::pair<Sender<Result>, Receiver<Result>> channel, Start refs, Start stashes)
    : sender_(std::move(channel.first)),
      receiver_(std::move(channel.second)),
      start_refs_(std::move(refs)),
      start_stashes_(std::move(stashes)) {}

RefsAndStashesSlot::~RefsAndStashesSlot() {
  if (running_) {
    running_->refs_token.cancel();
    running_->stashes_token.cancel();
  }
}

RefsAndStashesSlot::Started RefsAndStashesSlot::start(const Request& request) {
  // The old tokens are raised before they are dropped; otherwise the earlier jobs would run on
  // with nothing left here to stop them.
  if (running_) {
    running_->refs_token.cancel();
    running_->stashes_token.cancel();
    running_.reset();
  }
  running_ = Pair{request.request_id, platform::CancelToken{}, platform::CancelToken{}, true, true};
  if (auto started = start_refs_(request, running_->refs_token, sender_); !started) return started;
  return start_stashes_(request, running_->stashes_token, sender_);
}

void RefsAndStashesSlot::finish(app::RefsHalf half, std::uint64_t generation) {
  // With generation 8 running, a late half of generation 7 returns here, so it cannot mark one of
  // the new jobs as done.
  if (!running_ || running_->generation != generation) return;
  if (half == app::RefsHalf::BranchesAndTags) {
    running_->refs_running = false;
  } else {
    running_->stashes_running = false;
  }
  if (!running_->refs_running && !running_->stashes_running) running_.reset();
}

}  // namespace ovix::tasks
