#pragma once

// The single-flight slot of one kind of background job, owned by the user-interface thread: at
// most one job of the kind runs; while it runs, the newest request waits parked (an older parked
// request is dropped unstarted) and the running job's cancel flag is raised. When the running
// job's answer is drained, the slot is told (`finish`) before the answer is applied, and the
// parked request starts in that same step. The slot never drops an answer: stale ones are the
// application's to recognise by request id.
//
// Generic over the request and the result: a request carries its `request_id`, which becomes the
// slot's running generation; the kind's start operation gets the request, the job's cancel token
// and a clone of the result sender, and starts the job thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <utility>

#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"

namespace ovix::tasks {

template <class Request, class Result>
class WorkSlot {
 public:
  using Started = std::expected<void, platform::IoError>;
  // Starts the job thread; fails only when no thread can be started.
  using Start = std::function<Started(Request request, platform::CancelToken token, Sender<Result> sender)>;

  explicit WorkSlot(Start start) : WorkSlot(make_channel<Result>(), std::move(start)) {}
  WorkSlot(const WorkSlot&) = delete;
  WorkSlot& operator=(const WorkSlot&) = delete;
  // Nobody waits for the running job: its flag is raised and its late answer is dropped with the
  // receiver. A parked request never runs.
  ~WorkSlot() {
    if (running_) running_->cancel();
  }

  // Starts `request` at once when nothing runs; otherwise raises the running job's flag and parks
  // `request` in place of whatever was parked.
  Started submit(Request request) {
    if (running_) {
      running_->cancel();
      parked_ = std::move(request);
      return {};
    }
    return start(std::move(request));
  }

  // Starts `request` with a fresh token, recording its request id as the running generation.
  Started start(Request request) {
    platform::CancelToken token;
    running_ = token;
    generation_ = request.request_id;
    return start_(std::move(request), std::move(token), sender_);
  }

  // Told for every drained answer, before it is applied: the running job's own answer frees the
  // slot and starts the parked request; any other generation changes nothing.
  Started finish(std::uint64_t generation) {
    if (!running_ || generation != generation_) return {};
    running_.reset();
    if (!parked_) return {};
    Request next = std::move(*parked_);
    parked_.reset();
    return start(std::move(next));
  }

  // Drops the parked request and raises the running job's flag; the slot stays busy until that
  // job answers.
  void cancel() {
    parked_.reset();
    if (running_) running_->cancel();
  }

  Receiver<Result>& receiver() { return receiver_; }

  bool running() const { return running_.has_value(); }
  std::uint64_t running_generation() const { return generation_; }
  const std::optional<Request>& parked() const { return parked_; }

 private:
  WorkSlot(std::pair<Sender<Result>, Receiver<Result>> channel, Start start)
      : sender_(std::move(channel.first)), receiver_(std::move(channel.second)), start_(std::move(start)) {}

  Sender<Result> sender_;
  Receiver<Result> receiver_;
  std::optional<Request> parked_;
  std::optional<platform::CancelToken> running_;
  std::uint64_t generation_ = 0;
  Start start_;
};

}  // namespace ovix::tasks
