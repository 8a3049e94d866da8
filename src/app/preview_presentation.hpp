#pragma once

// What a finished diff preparation hands to the Preview: the prepared diff with the rows built
// from it, both shared with the diff caches and with every snapshot; or why there is none.

#include <memory>
#include <string>

#include "diff/prepared_diff.hpp"
#include "diff/presentation.hpp"
#include "diff/render/measure_memo.hpp"
#include "git/diff/shared_value.hpp"
#include "git/failure_kind.hpp"

namespace ovix::app {

struct PreviewPresentation {
  std::shared_ptr<const diff::PreparedDiff> diff;
  std::shared_ptr<const diff::DiffPresentation> presentation;
  // The rows' widest width and wrapped heights, measured once; set when the application takes
  // the presentation. Not part of the value: it only repeats what the rows give.
  std::shared_ptr<const diff::render::MeasureMemo> measures{};

  friend bool operator==(const PreviewPresentation& a, const PreviewPresentation& b) {
    return git::diff::shared_values_equal(a.diff, b.diff) &&
           git::diff::shared_values_equal(a.presentation, b.presentation);
  }
};

// A preparation that failed; a cancelled one is never shown.
struct DiffFailure {
  std::string message;
  git::GitFailureKind kind;

  friend bool operator==(const DiffFailure&, const DiffFailure&) = default;
};

}  // namespace ovix::app
