#pragma once

// The chooser that asks which remote to fetch when none is obvious.

#include <cstddef>
#include <string>
#include <vector>

namespace ovix::app {

struct RemotePicker {
  std::vector<std::string> names;  // the remote list's keys, in its order
  std::size_t selected = 0;        // index into names

  friend bool operator==(const RemotePicker&, const RemotePicker&) = default;
};

}  // namespace ovix::app
