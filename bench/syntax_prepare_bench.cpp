// Syntax preparation highlights each side of each file once from its whole content. The common
// case: one changed line in a large source file, both sides highlighted and split into tables.

#include <benchmark/benchmark.h>

#include <string>

#include "diff/syntax/prepare_diff_syntax.hpp"

namespace ovix::diff::syntax {
namespace {

using git::diff::ContentState;
using git::diff::DiffLine;
using git::diff::ExactDiff;
using git::diff::LineKind;

constexpr std::uint32_t kLines = 10'000;
constexpr std::uint32_t kChanged = 5'000;

std::string source_line(std::uint32_t n, bool changed) {
  const std::string k = std::to_string(n);
  switch (n % 4) {
    case 0: return "// comment " + k + (changed ? " changed" : "");
    case 1: return "int value_" + k + " = " + k + (changed ? " + 1;" : ";");
    case 2: return "std::string text_" + k + " = \"line " + k + (changed ? "!" : "") + "\";";
    default: return "void f_" + k + "() { if (value_" + k + " > 0) { return; } }" + (changed ? " //" : "");
  }
}

// A C++ file of 10,000 lines with line 5,000 changed, its hunk and both whole contents.
ExactDiff one_changed_line() {
  std::string old_text;
  std::string new_text;
  for (std::uint32_t n = 1; n <= kLines; ++n) {
    old_text += source_line(n, false) + "\n";
    new_text += source_line(n, n == kChanged) + "\n";
  }
  ExactDiff diff;
  auto& file = diff.files.emplace_back();
  file.old_path = file.new_path = "widget.cpp";
  file.id = 1;
  auto& hunk = file.hunks.emplace_back();
  // Three context lines on either side, so n runs from 4,997 to 5,003 and the hunk ends up with
  // eight lines: six Context, one Removed, one Added. One line replaces one, so context lines
  // carry the same number on both sides.
  for (std::uint32_t n = kChanged - 3; n <= kChanged + 3; ++n) {
    auto append = [&hunk](std::string text, LineKind kind, std::optional<std::uint32_t> old_number,
                          std::optional<std::uint32_t> new_number) {
      DiffLine& line = hunk.lines.emplace_back();
      line.text = std::move(text);
      line.kind = kind;
      line.old_number = old_number;
      line.new_number = new_number;
    };
    if (n == kChanged) {
      // The old text comes before the new, and each has a number only on the side where it exists.
      append(source_line(n, false), LineKind::Removed, n, std::nullopt);
      append(source_line(n, true), LineKind::Added, std::nullopt, n);
    } else {
      append(source_line(n, false), LineKind::Context, n, n);
    }
  }
  // The strings are moved out here, so neither text may be read afterwards; the hunk took its
  // lines from source_line instead.
  diff.contents = {{{ContentState::Text{std::make_shared<const std::string>(std::move(old_text))}},
                    {ContentState::Text{std::make_shared<const std::string>(std::move(new_text))}},
                    1}};
  return diff;
}

void BM_PrepareOneChangedLineOfTenThousand(benchmark::State& state) {
  // Built once outside the loop, so generating the 20,000 lines is not timed.
  const ExactDiff diff = one_changed_line();
  const platform::CancelToken cancel;
  for (auto _ : state) {
    auto prepared = prepare_diff_syntax(diff, diff.contents, {}, cancel);
    benchmark::DoNotOptimize(prepared);
  }
}
BENCHMARK(BM_PrepareOneChangedLineOfTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ovix::diff::syntax
