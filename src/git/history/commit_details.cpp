/*
 * Loads one commit through `show` and splits its NUL-separated output into details. The format
 * string, the splitter and the table of text members all rely on the same field order, so a change
 * to one needs the others changed too. Ids are validated, while the other texts are made
 * displayable and cannot fail the parse.
 */
#include "git/history/commit_details.hpp"

#include "git/history/history_fields.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::history {

std::vector<std::string_view> detail_fields(std::string_view output) {
  std::vector<std::string_view> fields;
  // Stops at nine fields so that the push after the loop adds the tenth. Output with fewer NULs
  // ends early: "a", NUL, "b" gives two fields, and empty output gives one empty field. The views
  // point into `output`, so its bytes must outlive them.
  while (fields.size() + 1 < kDetailFields) {
    std::size_t nul = output.find('\0');
    if (nul == std::string_view::npos) break;
    fields.push_back(output.substr(0, nul));
    output.remove_prefix(nul + 1);
  }
  fields.push_back(output);
  return fields;
}

std::expected<CommitDetails, GitReadError> parse_commit_details(std::string_view output) {
  const std::vector<std::string_view> fields = detail_fields(output);
  if (fields.size() < kDetailFields) return std::unexpected(GitReadError::malformed(kDetailsFieldsMissing));

  CommitDetails details;
  auto id = object_id_field(fields[0]);
  if (!id) return std::unexpected(std::move(id.error()));
  details.id = std::move(*id);
  auto parents = parent_ids(fields[1]);
  if (!parents) return std::unexpected(std::move(parents.error()));
  details.parents = std::move(*parents);

  // Listed in the order of fields 2 to 8, which is why the loop reads at i + 2. The three fields
  // left out are the id, the parents and the body.
  std::string* const texts[] = {&details.author_name,    &details.author_email,    &details.author_date,
                                &details.committer_name, &details.committer_email, &details.committer_date,
                                &details.subject};
  static_assert(std::size(texts) == kDetailFields - 3);
  // Display-only texts: a one-line field that is not UTF-8 (an old Latin-1 author) is shown
  // escaped; the body keeps its lines, a bad byte in it drawn as U+FFFD.
  for (std::size_t i = 0; i < std::size(texts); ++i) *texts[i] = platform::shown_bytes(fields[i + 2]);
  details.body = platform::lossy_utf8(fields[kDetailFields - 1]);
  // Git ends the output with a line feed after the body; a CR LF body loses its returns too.
  while (!details.body.empty() && (details.body.back() == '\n' || details.body.back() == '\r')) {
    details.body.pop_back();
  }
  return details;
}

std::expected<CommitDetails, GitReadError> load_commit_details(const std::filesystem::path& repository,
                                                               std::string_view revision,
                                                               const GitSettings& settings,
                                                               const platform::CancelToken& cancel) {
  // The body comes last because the splitter gives the final field everything that remains. For
  // the same reason --no-patch matters: a diff would end up in the body. --no-show-signature keeps
  // signature output, which configuration can turn on, from mixing with the fields.
  auto command = GitCommand::make(
      repository, {"show", "--no-patch", "--no-show-signature",
                   "--format=%H%x00%P%x00%an%x00%ae%x00%aI%x00%cn%x00%ce%x00%cI%x00%s%x00%b", "--end-of-options",
                   revision});
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(GitReadError::git(std::move(output.error())));
  return parse_commit_details(output->stdout_bytes);
}

}  // namespace ovix::git::history
