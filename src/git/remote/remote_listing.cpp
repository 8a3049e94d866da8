/*
 * Builds the remote list by running Git one command after another and handing each output to its
 * parser before the next command starts. Names come first, then URL and fetch refspec records,
 * then tracking refs, which are joined with the names and refspecs into branches. The entry loop
 * looks up branch tips in those branches, so they have to be assembled before it. The upstream
 * comes last and only when HEAD names a branch. Each failing step returns its error at once, so a
 * list comes out only when all steps succeeded.
 */
#include "git/remote/remote_listing.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "git/remote/fetch_refspec.hpp"
#include "git/remote/listing_run.hpp"
#include "git/remote/upstream.hpp"

namespace ovix::git::remote {

namespace {

// An unborn branch counts as current too, so its upstream is still looked up before the first
// commit. Nullopt, for any other HEAD state, switches off both the tip lookup and the upstream
// step in list_remotes.
std::optional<std::string> current_branch_of(const repository::HeadState& head) {
  using H = repository::HeadState;
  if (const auto* branch = std::get_if<H::Branch>(&head.value)) return branch->name;
  if (const auto* unborn = std::get_if<H::Unborn>(&head.value)) return unborn->name;
  return std::nullopt;
}

// The non-symbolic refs under refs/remotes with their object ids.
std::expected<TrackingRefs, RemoteConfigError> list_remote_tracking_refs(const std::filesystem::path& repository,
                                                                         const GitSettings& settings,
                                                                         const platform::CancelToken& cancel) {
  // One line per ref: this Git's for-each-ref has no NUL-ended records, and ref names cannot hold
  // a line feed.
  auto output = run_listing_command(repository,
                                    {"for-each-ref", "--format=%(refname)%00%(objectname)%00%(symref)", "refs/remotes"},
                                    {0}, settings, cancel);
  if (!output) return std::unexpected(std::move(output.error()));
  return parse_remote_tracking_refs(output->stdout_bytes);
}

}  // namespace

std::expected<RemoteList, RemoteConfigError> list_remotes(const std::filesystem::path& repository,
                                                          const repository::HeadState& head,
                                                          const GitSettings& settings,
                                                          const platform::CancelToken& cancel) {
  auto names_output = run_listing_command(repository, {"remote"}, {0}, settings, cancel);
  if (!names_output) return std::unexpected(std::move(names_output.error()));
  auto names = parse_remote_names(names_output->stdout_bytes);
  if (!names) return std::unexpected(std::move(names.error()));

  // Exit 1 of the two configuration reads means no key matched; the output is then empty.
  auto urls_output = run_listing_command(
      repository, {"config", "--null", "--get-regexp", "^remote\\..*\\.(url|pushurl)$"}, {0, 1}, settings, cancel);
  if (!urls_output) return std::unexpected(std::move(urls_output.error()));
  auto urls = parse_remote_urls(urls_output->stdout_bytes);
  if (!urls) return std::unexpected(std::move(urls.error()));

  // Read apart from the URLs because the two need different treatment: URL values are redacted by
  // their parser, while refspecs must arrive as written to map refs.
  auto fetch_output = run_listing_command(repository, {"config", "--null", "--get-regexp", "^remote\\..*\\.fetch$"},
                                          {0, 1}, settings, cancel);
  if (!fetch_output) return std::unexpected(std::move(fetch_output.error()));
  auto refspecs = parse_fetch_refspecs(fetch_output->stdout_bytes);
  if (!refspecs) return std::unexpected(std::move(refspecs.error()));

  RemoteList list;
  list.current_branch = current_branch_of(head);

  auto tracking = list_remote_tracking_refs(repository, settings, cancel);
  if (!tracking) return std::unexpected(std::move(tracking.error()));

  // Replaces Git's order with the byte order RemoteList promises for its remotes. Done before the
  // assembly and the loop, so both see the names in the same order.
  std::ranges::sort(*names);
  list.branches = assemble_remote_branches(*names, *tracking, *refspecs);

  list.remotes.reserve(names->size());
  for (const std::string& name : *names) {
    RemoteEntry entry{name, name, {}, {}, std::nullopt};
    // Names do not repeat, so each map value is moved from at most once. A remote without URL
    // records is still listed, with empty lists, and records under a name Git did not print are
    // dropped because nothing looks them up.
    if (auto it = urls->find(name); it != urls->end()) {
      entry.fetch_urls = std::move(it->second.fetch);
      entry.push_urls = std::move(it->second.push);
    }
    // Has to follow the moves above: fetch [a] with no push URL gives push [a], while a configured
    // push [b] stays [b].
    if (entry.push_urls.empty()) entry.push_urls = entry.fetch_urls;
    if (list.current_branch) {
      const std::string current_ref = "refs/heads/" + *list.current_branch;
      // On branch main, the entry for origin takes the id of the branch whose remote is origin and
      // whose ref is refs/heads/main. No match leaves the tip empty.
      const auto branch = std::ranges::find_if(
          list.branches, [&](const RemoteBranch& b) { return b.remote == name && b.remote_ref == current_ref; });
      if (branch != list.branches.end()) entry.current_branch_oid = branch->oid;
    }
    list.remotes.push_back(std::move(entry));
  }

  if (list.current_branch) {
    auto upstream = resolve_upstream(repository, head, *list.current_branch, settings, cancel);
    if (!upstream) return std::unexpected(std::move(upstream.error()));
    list.upstream = std::move(*upstream);
  }
  return list;
}

GitSettings remotes_settings() { return GitSettings{"git", std::chrono::seconds(10), 2 * 1024 * 1024, 64 * 1024}; }

std::expected<RemoteList, LoadFailure> load_remotes(const std::filesystem::path& repository,
                                                    const repository::HeadState& head,
                                                    const platform::CancelToken& cancel) {
  auto list = list_remotes(repository, head, remotes_settings(), cancel);
  if (!list) return std::unexpected(remotes_failure(list.error()));
  // The two expected types differ in their error, so the value is moved out into a new result.
  return std::move(*list);
}

}  // namespace ovix::git::remote
