#pragma once

// The cancel flag of one background job. Copies share one flag: the job system hands a copy to
// the job, and raises it when a newer request replaces the job or a cancel effect names it. A
// raised flag is never lowered; work that can be cancelled reads it before starting and at each
// point where it can stop (a Git run: once per polling pass).

#include <atomic>
#include <memory>

namespace ovix::platform {

class CancelToken {
 public:
  CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

  void cancel() const noexcept { flag_->store(true); }
  bool is_cancelled() const noexcept { return flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace ovix::platform
