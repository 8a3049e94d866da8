/*
 * Runs one for-each-ref command and parses its output into branches and tags. Each line is a
 * record of NUL-separated fields, and the prefix of the full ref name decides which reader gets
 * it. The first malformed record fails the whole load, so callers never see partial lists. The
 * results own their strings, since the views used while parsing point into the captured output.
 */
#include "git/refs.hpp"

#include "git/record_fields.hpp"
#include "git/records.hpp"
#include "git/utf8_text.hpp"

namespace ovix::git {

namespace {

// Must match the number of fields in the format string of load_refs; the readers index fields by
// their position there.
constexpr std::size_t kRefFields = 6;
constexpr std::string_view kHeadsPrefix = "refs/heads/";
constexpr std::string_view kTagsPrefix = "refs/tags/";

// Expects a name that starts with kHeadsPrefix and a full set of fields; parse_refs checks both
// before calling.
std::expected<BranchRef, GitReadError> read_branch(std::string full_name, std::string id,
                                                   const std::vector<std::string_view>& fields) {
  BranchRef branch;
  // The short name is cut before the full name is moved from on the next line.
  branch.name = full_name.substr(kHeadsPrefix.size());
  branch.full_name = std::move(full_name);
  branch.id = std::move(id);
  // A ref name keeps its bytes: Git allows names that are not UTF-8.
  if (!fields[3].empty()) branch.upstream = std::string(fields[3]);
  auto tracking = text_field(fields[4], kRefFieldNotUtf8);
  if (!tracking) return std::unexpected(std::move(tracking.error()));
  auto counts = parse_tracking(*tracking);
  if (!counts) return std::unexpected(std::move(counts.error()));
  branch.ahead = counts->ahead;
  branch.behind = counts->behind;
  // Git prints "*" in this field for the checked-out branch and a space for the others.
  branch.is_head = fields[2] == "*";
  return branch;
}

std::expected<TagRef, GitReadError> read_tag(std::string full_name, std::string id,
                                             const std::vector<std::string_view>& fields) {
  TagRef tag;
  tag.name = full_name.substr(kTagsPrefix.size());
  tag.full_name = std::move(full_name);
  auto peeled = text_field(fields[5], kRefFieldNotUtf8);
  if (!peeled) return std::unexpected(std::move(peeled.error()));
  // The peeled field is empty for a lightweight tag, whose own id is then the target. The id is
  // copied here and moved only afterwards; swapping the two lines would leave such a tag with a
  // moved-from target.
  tag.target = peeled->empty() ? id : std::move(*peeled);
  tag.id = std::move(id);
  return tag;
}

}  // namespace

std::optional<std::uint32_t> parse_track_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so the value is at most 4294967295 before the next multiplication
    // and the 64-bit sum cannot wrap, however long the text is.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::expected<TrackingCounts, GitReadError> parse_tracking(std::string_view text) {
  TrackingCounts counts;
  text = trim_unicode_whitespace(text);
  while (text.starts_with('[')) text.remove_prefix(1);
  while (text.ends_with(']')) text.remove_suffix(1);
  // No tracking text and a gone upstream both give zero counts, the same as a branch level with
  // its upstream.
  if (text.empty() || text == "gone") return counts;

  constexpr std::string_view kAhead = "ahead ";
  constexpr std::string_view kBehind = "behind ";
  // For "[ahead 1, behind 2]" the brackets are gone by now: the first pass reads "ahead 1" and
  // sets ahead to 1, the second trims " behind 2" and sets behind to 2. A part with neither prefix
  // is passed over without an error, and a side that is not named keeps its 0.
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view part = trim_unicode_whitespace(text.substr(0, comma));
    if (part.size() > 5 && part.starts_with(kAhead)) {
      auto n = parse_track_count(part.substr(kAhead.size()));
      if (!n) return std::unexpected(GitReadError::malformed(kAheadNotNumeric));
      counts.ahead = *n;
    } else if (part.size() > 6 && part.starts_with(kBehind)) {
      auto n = parse_track_count(part.substr(kBehind.size()));
      if (!n) return std::unexpected(GitReadError::malformed(kBehindNotNumeric));
      counts.behind = *n;
    }
    if (comma == std::string_view::npos) return counts;
    text.remove_prefix(comma + 1);
  }
}

std::expected<RefLists, GitReadError> parse_refs(std::string_view output) {
  RefLists lists;
  for (std::string_view record : split_record_lines(output)) {
    const std::vector<std::string_view> fields = split_nul_fields(record);
    // Six fields need exactly five NULs. The last field is empty for branches and lightweight
    // tags, and it still counts because split_nul_fields keeps a final empty piece.
    if (fields.size() != kRefFields) return std::unexpected(GitReadError::malformed(kRecordFieldsMissing));
    // The ref name keeps its bytes, UTF-8 or not, as Git does; the fields Git composes itself
    // (object ids, tracking text) are still read strictly.
    std::string full_name(fields[0]);
    // Read before the prefix is looked at, so a bad id fails the load even for a ref that would go
    // in neither list.
    auto id = object_id_field(fields[1], kRefFieldNotUtf8);
    if (!id) return std::unexpected(std::move(id.error()));
    if (full_name.starts_with(kHeadsPrefix)) {
      auto branch = read_branch(std::move(full_name), std::move(*id), fields);
      if (!branch) return std::unexpected(std::move(branch.error()));
      lists.branches.push_back(std::move(*branch));
    } else if (full_name.starts_with(kTagsPrefix)) {
      auto tag = read_tag(std::move(full_name), std::move(*id), fields);
      if (!tag) return std::unexpected(std::move(tag.error()));
      lists.tags.push_back(std::move(*tag));
    }
  }
  return lists;
}

std::expected<RefLists, GitReadError> load_refs(const std::filesystem::path& repository, const GitSettings& settings,
                                                const platform::CancelToken& cancel) {
  // Git expands %00 to a NUL byte and ends each ref with a line feed. Ref names can hold neither,
  // so cutting into lines first and fields second cannot split a name. The order from
  // --sort=refname carries over into both lists.
  auto command = GitCommand::make(
      repository, {"for-each-ref", "--sort=refname",
                   "--format=%(refname)%00%(objectname)%00%(HEAD)%00%(upstream:short)%00%(upstream:track)%00%("
                   "*objectname)",
                   "refs/heads", "refs/tags"});
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(GitReadError::git(std::move(output.error())));
  return parse_refs(output->stdout_bytes);
}

}  // namespace ovix::git
