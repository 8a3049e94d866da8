#pragma once

// All background-work machinery of a run, handed to every effect and every drain. Its members
// are declared in start-up order, so that dropping it tears them down in the reverse order.

#include "shell/load_jobs.hpp"
#include "shell/queues.hpp"

namespace ovix::shell {

struct Workers {
  LoadJobs loads;
  Queues queues;
};

}  // namespace ovix::shell
