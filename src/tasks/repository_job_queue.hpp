#pragma once

// The per-repository first-in-first-out queue shared by repository changes and synchronisations:
// for one repository (the directory Git runs in, compared component by component) at most one job
// runs and the others wait in the order asked; different repositories never wait for each other.
// An entry exists exactly while its repository has a running job. Owned and used by the
// user-interface thread only; nothing here blocks.
//
// `Kind` names the Request, the Event the jobs send, the Service they call and the Running record
// the queue keeps of a running job, and gives key(request), id(running) and start(service,
// sender, request) -> {Running, whether the thread started}.

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/io_error.hpp"
#include "tasks/channel.hpp"
#include "tasks/path_hash.hpp"

namespace ovix::tasks {

template <class Kind>
class RepositoryJobQueue {
 public:
  using Request = typename Kind::Request;
  using Event = typename Kind::Event;
  using Service = typename Kind::Service;
  using Running = typename Kind::Running;

  explicit RepositoryJobQueue(Service service) : RepositoryJobQueue(std::move(service), make_channel<Event>()) {}

  // Starts the request at once when its repository has nothing running, else queues it. Fails
  // only when no thread can be started.
  std::expected<void, platform::IoError> enqueue(Request request) {
    Jobs& jobs = jobs_[Kind::key(request)];
    if (jobs.running) {
      jobs.waiting.push_back(std::move(request));
      return {};
    }
    return start(jobs, std::move(request));
  }

  // Told for every Finished event before it is applied. When `id` is the running job's id for
  // `repository`, the next waiting request starts, or the repository is forgotten; any other
  // answer changes nothing.
  std::expected<void, platform::IoError> finish(const std::filesystem::path& repository, std::uint64_t id) {
    auto it = jobs_.find(repository);
    if (it == jobs_.end() || !it->second.running || Kind::id(*it->second.running) != id) return {};
    Jobs& jobs = it->second;
    jobs.running.reset();
    if (jobs.waiting.empty()) {
      jobs_.erase(it);
      return {};
    }
    Request next = std::move(jobs.waiting.front());
    jobs.waiting.pop_front();
    return start(jobs, std::move(next));
  }

  // The events of every job, drained by the event loop.
  Receiver<Event>& receiver() { return receiver_; }

  // Whether a job of this repository runs.
  bool is_running(const std::filesystem::path& repository) const { return running(repository) != nullptr; }
  // How many requests of this repository wait behind the running one.
  std::size_t waiting(const std::filesystem::path& repository) const {
    auto it = jobs_.find(repository);
    return it == jobs_.end() ? 0 : it->second.waiting.size();
  }

 protected:
  // The record of the running job of this repository, if any.
  const Running* running(const std::filesystem::path& repository) const {
    auto it = jobs_.find(repository);
    return it == jobs_.end() || !it->second.running ? nullptr : &*it->second.running;
  }

  template <class Visit>
  void for_each_running(Visit visit) const {
    for (const auto& [repository, jobs] : jobs_) {
      if (jobs.running) visit(*jobs.running);
    }
  }

 private:
  struct Jobs {
    std::deque<Request> waiting;
    std::optional<Running> running;
  };

  RepositoryJobQueue(Service service, std::pair<Sender<Event>, Receiver<Event>> channel)
      : service_(std::move(service)), sender_(std::move(channel.first)), receiver_(std::move(channel.second)) {}

  std::expected<void, platform::IoError> start(Jobs& jobs, Request request) {
    auto [record, started] = Kind::start(service_, sender_, std::move(request));
    jobs.running = std::move(record);
    return started;
  }

  Service service_;
  Sender<Event> sender_;
  Receiver<Event> receiver_;
  std::unordered_map<std::filesystem::path, Jobs, PathHash> jobs_;
};

}  // namespace ovix::tasks
