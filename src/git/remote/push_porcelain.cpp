/*
 * Judges a finished push from its porcelain output first and its exit code second. read_report
 * turns the output into a PushReport or a short reason why it cannot be read. parse_push_porcelain
 * then looks for a rejected update, and only a report without one lets the exit code decide
 * between success and an uncertain outcome. Each failure goes through one lambda, so it carries
 * the same exit code and standard error, and differs in its kind, message and two flags on what
 * may have changed.
 */
#include "git/remote/push_porcelain.hpp"

#include <algorithm>
#include <expected>
#include <string>
#include <utility>

#include "git/remote/redaction.hpp"
#include "git/remote/sync_outcome.hpp"
#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

namespace {

using Kind = GitFailureKind;


std::optional<PushUpdateFlag> flag_of(char c) {
  switch (c) {
    case '=': return PushUpdateFlag::UpToDate;
    case ' ': return PushUpdateFlag::FastForward;
    case '*': return PushUpdateFlag::NewRef;
    case '+': return PushUpdateFlag::ForcedUpdate;
    case '-': return PushUpdateFlag::Deleted;
    case '!': return PushUpdateFlag::Rejected;
    default: return std::nullopt;
  }
}

// True for flags that mean a ref on the remote was changed; UpToDate and Rejected leave it as it
// was.
bool applied(PushUpdateFlag flag) {
  return flag == PushUpdateFlag::FastForward || flag == PushUpdateFlag::NewRef ||
         flag == PushUpdateFlag::ForcedUpdate || flag == PushUpdateFlag::Deleted;
}

// The report, or the detail of the first line that could not be read.
std::expected<PushReport, std::string_view> read_report(std::string_view out) {
  // Ref names keep their bytes (Git allows names that are not UTF-8); every other text is UTF-8.
  PushReport report;
  while (!out.empty()) {
    const std::size_t end = out.find('\n');
    std::string_view line = out.substr(0, end);
    out = end == std::string_view::npos ? std::string_view{} : out.substr(end + 1);
    while (line.ends_with('\r')) line.remove_suffix(1);

    if (line.size() >= 3 && line.starts_with("To ")) {
      if (!platform::is_valid_utf8(line)) return std::unexpected("output was not UTF-8");
      report.destination_url = redact_url(line.substr(3));
      continue;
    }
    // A record is a flag, a tab, "source:destination", a tab and a summary, so a tab as second
    // byte marks one. A line such as "Done" fails this test and is skipped, not treated as
    // malformed.
    if (line.size() < 2 || line[1] != '\t') continue;  // Git's closing line and the like
    const std::string_view fields = line.substr(2);
    const std::size_t tab = fields.find('\t');
    if (tab == std::string_view::npos) return std::unexpected("update summary was missing");
    const std::string_view pair = fields.substr(0, tab);
    // Git forbids ":" in ref names, so the first one is the separator. A deletion written
    // ":refs/heads/old" gives an empty source.
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos) return std::unexpected("update refspec was malformed");
    const auto flag = flag_of(line[0]);
    if (!flag) return std::unexpected("update flag was unknown");
    // The summary alone is checked, because the ref names before it may hold any bytes.
    if (!platform::is_valid_utf8(fields.substr(tab + 1))) return std::unexpected("output was not UTF-8");
    report.updates.push_back(PushUpdate{.source_ref = std::string(pair.substr(0, colon)),
                                        .destination_ref = std::string(pair.substr(colon + 1)),
                                        .summary = redact_credentials(fields.substr(tab + 1)),
                                        .flag = *flag});
  }
  // Empty output, or a "To " line with no records, counts as unreadable, so a report that is
  // returned has at least one update.
  if (report.updates.empty()) return std::unexpected("no update records were present");
  return report;
}

// The rejection a summary names, phrases tried in order.
PushRejection rejection_of(const std::string& summary) {
  // Matching ignores ASCII case, while Other keeps the summary as Git wrote it. The order decides
  // when several phrases occur: "[remote rejected] (non-fast-forward)" gives NonFastForward, not
  // RemoteRejected.
  const std::string lowered = ascii_lowercase(summary);
  if (lowered.contains("non-fast-forward") || lowered.contains("fetch first")) {
    return PushRejection{PushRejection::NonFastForward{}};
  }
  if (lowered.contains("stale info")) return PushRejection{PushRejection::StaleLease{}};
  if (lowered.contains("remote rejected") || lowered.contains("hook declined")) {
    return PushRejection{PushRejection::RemoteRejected{}};
  }
  return PushRejection{PushRejection::Other{summary}};
}

std::string rejection_message(const PushRejection& rejection) {
  switch (rejection.kind()) {
    case PushRejection::Kind::NonFastForward:
      return "the remote branch contains history not accepted by this push; fetch and review it before retrying, "
             "or explicitly confirm force-with-lease";
    case PushRejection::Kind::StaleLease:
      return "force-with-lease was rejected because the remote ref no longer equals the explicitly expected object "
             "ID; fetch before reconsidering the rewrite";
    case PushRejection::Kind::RemoteRejected:
      return "the remote server rejected the update, such as by a protected-branch rule or receive hook";
    case PushRejection::Kind::Other: break;
  }
  // Only Other breaks out of the switch, so the std::get here finds the alternative it asks for.
  return "Git rejected the remote update: " + std::get<PushRejection::Other>(rejection.value).text;
}

}  // namespace

SyncResult parse_push_porcelain(const SyncRequest& request, const PushOutput& output) {
  auto outcome = [&](Kind kind, std::string_view message, bool may_have_changed, bool uncertain) {
    return synchronization_outcome(request, std::move(kind), output.exit_code, output.stderr_bytes, message,
                                   {.diagnostics_truncated = output.stderr_truncated,
                                    .local_state_may_have_changed = may_have_changed,
                                    .outcome_uncertain = uncertain});
  };
  // Read before the exit code is considered, so unreadable output is a failure even when Git
  // exited with 0.
  auto report = read_report(output.stdout_bytes);
  if (!report) {
    return outcome(Kind{Kind::InvalidData{}}, "Git returned malformed push porcelain: " + std::string(report.error()),
                   true, true);
  }
  const auto& updates = report->updates;
  // The first rejected record in output order supplies the kind and message; later ones do not
  // alter them.
  const auto rejected =
      std::ranges::find(updates, PushUpdateFlag::Rejected, [](const PushUpdate& update) { return update.flag; });
  if (rejected != updates.end()) {
    PushRejection rejection = rejection_of(rejected->summary);
    // Built before the rejection is moved into the failure kind below.
    const std::string message = rejection_message(rejection);
    // One push can be applied in part: with one branch fast-forwarded and another rejected, this
    // is true, and the failure says that state may have changed though its outcome is certain.
    const bool any_applied = std::ranges::any_of(updates, [](const PushUpdate& u) { return applied(u.flag); });
    return outcome(Kind{Kind::RejectedPush{std::move(rejection)}}, message, any_applied, false);
  }
  if (output.exit_code == 0) return SyncSuccess{.request = request, .push_report = std::move(*report)};
  // Reached, for example, with exit code 1 and a lone "*" record: the records claim success and
  // the exit code denies it, so neither is believed.
  return outcome(Kind{Kind::UncertainOutcome{}},
                 "Git push exited unsuccessfully without a rejected porcelain update; the remote outcome could not "
                 "be confirmed",
                 true, true);
}

}  // namespace ovix::git::remote
