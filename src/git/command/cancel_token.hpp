#pragma once

// The cancel flag of one background job. Copies share one flag: the job system hands a copy to
// the job, and raises it when a newer request replaces the job or a cancel effect names it. A
// raised flag is never lowered; Git runs read it before starting and once per polling pass.

#include <atomic>
#include <memory>

namespace ovix::git::command {

class CancelToken {
 public:
  CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

  void cancel() const noexcept { flag_->store(true); }
  bool is_cancelled() const noexcept { return flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace ovix::git::command

namespace ovix::git {
using command::CancelToken;
}  // namespace ovix::git
