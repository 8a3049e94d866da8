/*
 * Prints synchronisation progress and results as `key=value` lines on standard output. Both public
 * functions write through `line`, which escapes the value so that it stays on its own line.
 * `print_sync_result` tells success from failure by the variant's alternative and returns the
 * matching exit status, which the caller can hand on.
 */
#include "sync_print.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "probe.hpp"

namespace ovix::probe {

namespace {

// A string_view need not end in a null byte, so the key is printed with an explicit length.
void line(std::string_view key, std::string_view value) {
  std::printf("%.*s=%s\n", static_cast<int>(key.size()), key.data(), escape(value).c_str());
}

const char* yes_no(bool value) { return value ? "true" : "false"; }

// These are the flag characters of `git push --porcelain`; a fast-forward really is a space. With
// no default case, a compiler can warn about an unhandled enumerator.
char flag_char(git::remote::PushUpdateFlag flag) {
  using enum git::remote::PushUpdateFlag;
  switch (flag) {
    case UpToDate: return '=';
    case FastForward: return ' ';
    case NewRef: return '*';
    case ForcedUpdate: return '+';
    case Deleted: return '-';
    case Rejected: return '!';
  }
  return '?';
}

}  // namespace

void print_sync_progress(const git::remote::SyncProgress& progress) {
  line("progress", git::remote::sync_progress_text(progress));
  // Standard output is usually block-buffered when it goes to a pipe, so without the flush a
  // reader would see progress late.
  std::fflush(stdout);
}

int print_sync_result(const git::remote::SyncResult& result) {
  if (const auto* success = std::get_if<git::remote::SyncSuccess>(&result)) {
    line("result", "success");
    // Without a push report, `result=success` is the whole block.
    if (success->push_report) {
      for (const auto& update : success->push_report->updates) {
        line("push_update", std::string(1, flag_char(update.flag)) + " " + update.source_ref + ":" +
                                update.destination_ref + " " + update.summary);
      }
      line("destination_url", success->push_report->destination_url.value_or("-"));
    }
    return 0;
  }
  // `std::get` throws if the result holds neither of the two alternatives handled here.
  const auto& outcome = std::get<git::remote::SyncOutcome>(result);
  line("result", "failure");
  line("failure_kind", outcome.failure_kind.debug_text());
  line("message", outcome.message);
  line("exit", outcome.exit_code ? "Some(" + std::to_string(*outcome.exit_code) + ")" : "None");
  line("diagnostics_truncated", yes_no(outcome.diagnostics_truncated));
  line("local_state_may_have_changed", yes_no(outcome.local_state_may_have_changed));
  line("outcome_uncertain", yes_no(outcome.outcome_uncertain));
  line("diagnostics", outcome.diagnostics);
  return 1;
}

}  // namespace ovix::probe
