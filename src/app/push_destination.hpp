#pragma once

// Where a push may go, and the filtered chooser that offers the candidates.

#include <cstddef>
#include <string>
#include <vector>

namespace ovix::app {

struct PushDestination {
  std::string remote;
  std::string destination_ref;  // a full ref on that remote

  friend bool operator==(const PushDestination&, const PushDestination&) = default;
};

struct PushDestinationPicker {
  std::vector<PushDestination> all;      // every candidate, upstream first
  std::vector<PushDestination> visible;  // those matching the filter, in the same order
  std::string filter;
  std::size_t selected = 0;  // index into visible
  bool filter_editing = false;

  // Rebuilds `visible` from `filter` (a pair matches by its remote name or its branch; an empty
  // filter keeps every pair) and selects the pair selected before, else the first.
  void refilter();

  friend bool operator==(const PushDestinationPicker&, const PushDestinationPicker&) = default;
};

}  // namespace ovix::app
