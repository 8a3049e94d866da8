/*
 * Parses the arguments, has the caller's resolver turn the words it does not know into a target,
 * then runs the diff job for each option set and prints one line per run. The order is fixed:
 * parse, resolve, start the cancel timer, loop over the runs. All runs share the caches, the
 * settings and one cancel token, so an earlier run can affect a later one. The result is 2 for bad
 * usage, 1 if resolving or a run failed, otherwise 0.
 */
#include "prepare_cmd.hpp"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "git/diff/acquire_exact_diff.hpp"
#include "probe_text/escape.hpp"
#include "tasks/prepare_diff.hpp"

namespace ovix::diff_probe {
namespace {

struct RunOptions {
  config::PreviewLayout layout = config::PreviewLayout::Unified;
  config::PreviewScope scope = config::PreviewScope::Patch;
  std::uint64_t generation = 1;
};

// from_chars stops at the first character it cannot use, so the end check is what refuses trailing
// text: for "12x" it reads 12 and stops at the x. Signs, blanks and numbers beyond 64 bits fail
// too.
bool read_u64(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// LAYOUT,SCOPE[,GEN]
std::optional<RunOptions> read_options(std::string_view text) {
  // Empty fields are kept, so "unified,patch," gives three parts and then fails on its empty
  // generation, while an empty text gives one part and fails the count below.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  RunOptions out;
  if (parts[0] == "intraline") {
    out.layout = config::PreviewLayout::Intraline;
  } else if (parts[0] != "unified") {
    return std::nullopt;
  }
  if (parts[1] == "whole-file" || parts[1] == "whole") {
    out.scope = config::PreviewScope::WholeFile;
  } else if (parts[1] != "patch") {
    return std::nullopt;
  }
  if (parts.size() == 3 && !read_u64(parts[2], out.generation)) return std::nullopt;
  return out;
}

int usage() {
  std::fputs(
      "usage: ovix-diff-probe prepare ROOT [--cached | --commit REV | --range A B | --stash N] [--ws] "
      "[--options LAYOUT,SCOPE[,GEN]]... [--program P] [--timeout-ms N] [--cancel-after-ms N] [-- PATH...]\n",
      stderr);
  return 2;
}

}  // namespace

int run_prepare(std::span<const std::string_view> args, const ResolveTarget& resolve) {
  std::vector<RunOptions> runs;
  git::GitSettings settings = git::diff::diff_job_settings();
  std::optional<std::chrono::milliseconds> cancel_after;
  std::vector<std::string_view> target;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--") {
      // The separator is passed on with what follows it, so the resolver sees where it stood and
      // nothing after it is taken as an option here.
      target.insert(target.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    const bool has_value = i + 1 < args.size();
    std::uint64_t number = 0;
    if (a == "--options" && has_value) {
      auto options = read_options(args[++i]);
      if (!options) return usage();
      runs.push_back(*options);
    } else if (a == "--program" && has_value) {
      settings.program = std::string(args[++i]);
    } else if (a == "--timeout-ms" && has_value) {
      if (!read_u64(args[++i], number)) return usage();
      settings.timeout = std::chrono::milliseconds(number);
    } else if (a == "--cancel-after-ms" && has_value) {
      if (!read_u64(args[++i], number)) return usage();
      cancel_after = std::chrono::milliseconds(number);
    } else {
      // An option that lacks its value also lands here and is left for the resolver to accept or
      // refuse.
      target.push_back(a);
    }
  }
  if (runs.empty()) runs.emplace_back();
  auto resolved = resolve(target);
  if (!resolved) {
    if (resolved.error().empty()) return usage();
    std::printf("error: %s\n", resolved.error().c_str());
    return 1;
  }

  platform::CancelToken cancel;
  std::jthread timer;
  if (cancel_after) {
    // The wait is cut into 2 ms sleeps so that a stop request ends it soon. The jthread destructor
    // requests stop and joins, so when the runs finish early the function returns without sitting
    // out the whole delay. The delay counts from here and spans all runs, not each one.
    timer = std::jthread([cancel, delay = *cancel_after](std::stop_token stop) {
      const auto until = std::chrono::steady_clock::now() + delay;
      while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (!stop.stop_requested()) cancel.cancel();
    });
  }
  auto caches = tasks::make_diff_caches();
  int status = 0;
  for (const RunOptions& run : runs) {
    tasks::DiffJobRequest request{resolved->root, resolved->root, resolved->request,
                                  model::DiscoveryGeneration(run.generation), 1, run.layout, run.scope};
    tasks::DiffJobReport report;
    const auto outcome = tasks::prepare_diff(request, cancel, *caches, settings, &report);
    // A failed run sets the result but does not end the loop, so later option sets still run and
    // print.
    if (!outcome) {
      std::printf("failed kind=%s |%s|\n", outcome.error().kind.debug_text().c_str(),
                  probe_text::escape(outcome.error().message).c_str());
      status = 1;
      continue;
    }
    const auto& rows = outcome->presentation->rows;
    std::printf(
        "files=%zu rows=%zu diff_cache_hit=%s syntax_cache_hit=%s presentation_cache_hit=%s acquisition_us=%llu "
        "syntax_us=%llu presentation_us=%llu total_us=%llu\n",
        outcome->diff->diff.files.size(), rows ? rows->size() : 0, report.diff_cache_hit ? "true" : "false",
        report.syntax_cache_hit ? "true" : "false", report.presentation_cache_hit ? "true" : "false",
        static_cast<unsigned long long>(report.acquisition_us), static_cast<unsigned long long>(report.syntax_us),
        static_cast<unsigned long long>(report.presentation_us), static_cast<unsigned long long>(report.total_us));
  }
  return status;
}

}  // namespace ovix::diff_probe
