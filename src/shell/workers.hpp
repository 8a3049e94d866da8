#pragma once

// All background-work machinery of a run, handed to every effect and every drain. Its members
// are declared in start-up order, so that dropping it tears them down in the reverse order.

#include "shell/load_jobs.hpp"

namespace ovix::shell {

struct Workers {
  LoadJobs loads;
};

}  // namespace ovix::shell
