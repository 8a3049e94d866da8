#pragma once

// The slot of the branches-and-tags plus stashes pair. It never waits: every `LoadRefs` raises
// both flags of the pair still running, forgets it and starts a new pair at once. Both halves
// answer on one channel; a half of the current pair marks itself done, and the pair is forgotten
// once both have answered. Answers of older pairs touch nothing of the current one.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include "app/action.hpp"
#include "app/effect.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"

namespace ovix::tasks {

class RefsAndStashesSlot {
 public:
  using Request = app::Effect::LoadRefs;
  using Result = app::Action::RefsLoaded;
  using Started = std::expected<void, platform::IoError>;
  using Start = std::function<Started(Request request, platform::CancelToken token, Sender<Result> sender)>;

  struct Pair {
    std::uint64_t generation = 0;
    platform::CancelToken refs_token;
    platform::CancelToken stashes_token;
    bool refs_running = true;
    bool stashes_running = true;
  };

  // The starts of the branches-and-tags job and of the stash job.
  RefsAndStashesSlot(Start refs, Start stashes);
  RefsAndStashesSlot(const RefsAndStashesSlot&) = delete;
  RefsAndStashesSlot& operator=(const RefsAndStashesSlot&) = delete;
  // Raises both flags of a running pair; nobody waits for it.
  ~RefsAndStashesSlot();

  // Starts a new pair for `request`, the branches-and-tags job first.
  Started start(const Request& request);
  // Told for every drained half before it is applied.
  void finish(app::RefsHalf half, std::uint64_t generation);

  Receiver<Result>& receiver() { return receiver_; }
  const std::optional<Pair>& running() const { return running_; }

 private:
  RefsAndStashesSlot(std::pair<Sender<Result>, Receiver<Result>> channel, Start refs, Start stashes);

  Sender<Result> sender_;
  Receiver<Result> receiver_;
  std::optional<Pair> running_;
  Start start_refs_;
  Start start_stashes_;
};

}  // namespace ovix::tasks
