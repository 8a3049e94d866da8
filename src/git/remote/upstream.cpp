/*
 * Finds a branch's upstream by running Git several times, each step relying on the one before: the
 * two configuration keys, then the tracking ref, then its object id, then the ahead and behind
 * counts. A step that finds nothing ends the chain early with the fields filled so far, while a
 * failed run or unexpected output ends it with an error. The parsers for single-line output and
 * for the pair of counts work on plain text and run no command, so they can be used on their own.
 */
#include "git/remote/upstream.hpp"

#include <fmt/format.h>

#include <utility>

#include "git/record_fields.hpp"
#include "git/records.hpp"
#include "git/refs.hpp"
#include "git/remote/listing_run.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

namespace {

std::unexpected<RemoteConfigError> malformed(std::string_view detail) {
  return std::unexpected(RemoteConfigError{RemoteConfigError::Malformed{detail}});
}

// Unlike std::isspace this leaves out the vertical tab and does not depend on the locale.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The next run of non-blank bytes of `text`, consumed; empty when none is left.
std::string_view next_piece(std::string_view& text) {
  // Called on "3\t5" this returns "3" and leaves "\t5", then returns "5" and leaves nothing; a
  // third call returns an empty piece, which callers read as the end.
  std::size_t start = 0;
  while (start < text.size() && is_ascii_space(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !is_ascii_space(text[end])) ++end;
  const std::string_view piece = text.substr(start, end - start);
  text.remove_prefix(end);
  return piece;
}

}  // namespace

std::expected<std::string, RemoteConfigError> single_value_output(std::string_view output,
                                                                  std::string_view missing_detail) {
  if (!platform::is_valid_utf8(output)) return malformed("Git output was not UTF-8");
  return single_line_output(output, missing_detail);
}

std::expected<std::string, RemoteConfigError> single_line_output(std::string_view output,
                                                                 std::string_view missing_detail) {
  const std::size_t lf = output.find('\n');
  // With no line feed `lf` is npos, and substr then takes the whole output.
  std::string_view line = output.substr(0, lf);
  while (line.ends_with('\r')) line.remove_suffix(1);
  // Checked before the search for further lines, so output that starts with a line feed counts as
  // missing even when text follows it.
  if (line.empty()) return malformed(missing_detail);
  // A line feed in last place is the normal ending: "abc\n" has lf 3 and size 4 and passes, while
  // "abc\n\n" has size 5 and is refused.
  if (lf != std::string_view::npos && lf + 1 < output.size()) {
    return malformed("single-value Git output contained multiple lines");
  }
  return std::string(line);
}

std::expected<AheadBehind, RemoteConfigError> parse_ahead_behind(std::string_view output) {
  auto line = single_value_output(output, "upstream ahead/behind counts");
  if (!line) return std::unexpected(std::move(line.error()));
  std::string_view rest = *line;
  // `rest` is a view into the string held by `line`, as are the pieces cut from it, so `line` has
  // to outlive them.
  const std::string_view first = next_piece(rest);
  if (first.empty()) return malformed("ahead count was missing");
  const auto ahead = parse_track_count(first);
  if (!ahead) return malformed("ahead count was not numeric");
  const std::string_view second = next_piece(rest);
  if (second.empty()) return malformed("behind count was missing");
  const auto behind = parse_track_count(second);
  if (!behind) return malformed("behind count was not numeric");
  // A third piece means the output is not the expected pair: "2 1" gives ahead 2 and behind 1, but
  // "2 1 0" is refused.
  if (!next_piece(rest).empty()) return malformed("ahead/behind output had unexpected fields");
  return AheadBehind{*ahead, *behind};
}

namespace {

// Every value of `key`, in configuration order; an unset key (exit 1) and empty values give none.
// The values are a remote name and a ref name, kept as bytes (Git allows names that are not UTF-8).
std::expected<std::vector<std::string>, RemoteConfigError> config_get_all(const std::filesystem::path& repository,
                                                                          std::string_view key,
                                                                          const GitSettings& settings,
                                                                          const platform::CancelToken& cancel) {
  // With --null each value ends in a NUL byte, so a value that itself contains a line feed stays
  // in one piece.
  auto output =
      run_listing_command(repository, {"config", "--null", "--get-all", std::string(key)}, {0, 1}, settings, cancel);
  if (!output) return std::unexpected(std::move(output.error()));
  std::vector<std::string> values;
  if (output->exit_code == 1) return values;
  for (std::string_view piece : split_nul_fields(output->stdout_bytes)) {
    // A key set to an empty value thus looks the same as an unset key to resolve_upstream.
    if (piece.empty()) continue;
    values.emplace_back(piece);
  }
  return values;
}

// The object id `ref` names, or none when Git cannot verify it (exit 128).
std::expected<std::optional<std::string>, RemoteConfigError> verify_ref_oid(const std::filesystem::path& repository,
                                                                            std::string_view ref,
                                                                            const GitSettings& settings,
                                                                            const platform::CancelToken& cancel) {
  // The result has two levels: an error when the run or its output is bad, and an empty optional
  // when Git ran but could not resolve the ref.
  auto output =
      run_listing_command(repository, {"rev-parse", "--verify", std::string(ref)}, {0, 128}, settings, cancel);
  if (!output) return std::unexpected(std::move(output.error()));
  if (output->exit_code != 0) return std::optional<std::string>();
  auto oid = single_value_output(output->stdout_bytes, "remote object ID was missing");
  if (!oid) return std::unexpected(std::move(oid.error()));
  if (!is_object_id(*oid)) return malformed("remote object ID was not hexadecimal");
  return std::optional<std::string>(std::move(*oid));
}

// How many commits HEAD has that its upstream lacks, and the reverse.
std::expected<AheadBehind, RemoteConfigError> upstream_ahead_behind(const std::filesystem::path& repository,
                                                                    const GitSettings& settings,
                                                                    const platform::CancelToken& cancel) {
  // The three dots select commits reachable from just one side, and --left-right counts each side
  // apart. HEAD stands on the left, so its own commits come first, as the ahead count that
  // parse_ahead_behind expects; swapping the sides would swap the counts. Exit 0 alone is
  // accepted, because resolve_upstream gets here only after the tracking ref has resolved.
  auto output = run_listing_command(repository, {"rev-list", "--left-right", "--count", "HEAD...@{upstream}"}, {0},
                                    settings, cancel);
  if (!output) return std::unexpected(std::move(output.error()));
  return parse_ahead_behind(output->stdout_bytes);
}

}  // namespace

std::expected<std::optional<ConfiguredUpstream>, RemoteConfigError> resolve_upstream(
    const std::filesystem::path& repository, const repository::HeadState& head, std::string_view branch,
    const GitSettings& settings, const platform::CancelToken& cancel) {
  using Result = std::optional<ConfiguredUpstream>;
  auto remotes = config_get_all(repository, fmt::format("branch.{}.remote", branch), settings, cancel);
  if (!remotes) return std::unexpected(std::move(remotes.error()));
  auto merges = config_get_all(repository, fmt::format("branch.{}.merge", branch), settings, cancel);
  if (!merges) return std::unexpected(std::move(merges.error()));
  if (remotes->empty() && merges->empty()) return Result();
  // Reached with at least one value found. A remote without a merge ref (sizes 1 and 0) is
  // refused, and so is a key with two values, as no choice is made between them.
  if (remotes->size() != 1 || merges->size() != 1) {
    return malformed("configured upstream must contain exactly one remote and merge ref");
  }
  // A full ref name is required: "refs/heads/main" passes and a bare "main" does not.
  if (!merges->front().starts_with("refs/")) return malformed("configured upstream remote or merge ref was invalid");

  ConfiguredUpstream upstream;
  upstream.remote = std::move(remotes->front());
  upstream.merge_ref = std::move(merges->front());
  // Without a commit there is nothing to resolve or count against.
  if (!std::holds_alternative<repository::HeadState::Branch>(head.value)) return Result(std::move(upstream));

  // @{upstream} with no branch name means the upstream of the branch HEAD is on, so the result
  // belongs to `branch` only while `head` and `branch` agree with the repository.
  auto symbolic =
      run_listing_command(repository, {"rev-parse", "--symbolic-full-name", "@{upstream}"}, {0, 128}, settings, cancel);
  if (!symbolic) return std::unexpected(std::move(symbolic.error()));
  if (symbolic->exit_code != 0) return Result(std::move(upstream));  // not fetched yet, or gone
  auto tracking_ref = single_line_output(symbolic->stdout_bytes, "upstream tracking ref");
  if (!tracking_ref) return std::unexpected(std::move(tracking_ref.error()));
  upstream.tracking_ref = std::move(*tracking_ref);

  auto oid = verify_ref_oid(repository, *upstream.tracking_ref, settings, cancel);
  if (!oid) return std::unexpected(std::move(oid.error()));
  // The outer value is present here; the inner one is empty when the ref did not resolve. The
  // upstream then keeps its tracking ref but has no object id and no counts.
  if (!*oid) return Result(std::move(upstream));
  upstream.tracking_oid = std::move(**oid);

  auto counts = upstream_ahead_behind(repository, settings, cancel);
  if (!counts) return std::unexpected(std::move(counts.error()));
  // Both counts come from one run and are set together, so neither is present without the other.
  upstream.ahead = counts->ahead;
  upstream.behind = counts->behind;
  return Result(std::move(upstream));
}

}  // namespace ovix::git::remote
