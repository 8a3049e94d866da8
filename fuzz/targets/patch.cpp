// Git's patch output as the exact diff reads it. The first byte chooses cut output (bit 0) and
// ignored whitespace (bit 1).
//
// Checks on an accepted patch: at most 128 files, and a dropped file only beside 128 kept ones;
// every line's record agrees with its kind (numbers, marker side, ending, no line feed in its
// text); each hunk's patch begins with its header line; the ids are those of the records; output
// that ends with a line feed parses the same whether or not it was cut; parsing is repeatable.

#include <string_view>

#include "git/diff/diff_ids.hpp"
#include "git/diff/patch_parser.hpp"
#include "support/check.hpp"

using namespace ovix::git::diff;

namespace {

void check_line(const DiffLine& line) {
  OVIX_FUZZ_CHECK(line.text.find('\n') == std::string::npos);
  OVIX_FUZZ_CHECK(line.spans.empty() && line.ranges.empty());
  OVIX_FUZZ_CHECK((line.kind == LineKind::NoNewlineMarker) == line.marker_side.has_value());
  switch (line.kind) {
    case LineKind::Context:
      OVIX_FUZZ_CHECK(line.old_number && line.new_number);
      break;
    case LineKind::Added:
      OVIX_FUZZ_CHECK(!line.old_number && line.new_number);
      break;
    case LineKind::Removed:
      OVIX_FUZZ_CHECK(line.old_number && !line.new_number);
      break;
    case LineKind::NoNewlineMarker:
      OVIX_FUZZ_CHECK(!line.old_number && !line.new_number && line.ending == LineEnding::NoNewline);
      OVIX_FUZZ_CHECK(line.text == "No newline at end of file");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view output = ovix::fuzz::as_text(data, size);
  const std::uint8_t flags = ovix::fuzz::take_byte(output);
  const bool cut = (flags & 1) != 0;
  const DiffRequest request{{"p"}, {DiffTarget::Worktree{}}, 3, (flags & 2) != 0};
  const auto parsed = parse_patch(output, cut, request);
  OVIX_FUZZ_CHECK(parse_patch(output, cut, request) == parsed);
  if (output.ends_with('\n') || output.empty()) OVIX_FUZZ_CHECK(parse_patch(output, !cut, request) == parsed);
  if (!parsed) {
    OVIX_FUZZ_CHECK(!display(parsed.error()).empty());
    return 0;
  }
  OVIX_FUZZ_CHECK(parsed->files.size() <= kMaxPatchFiles);
  if (parsed->dropped) OVIX_FUZZ_CHECK(parsed->files.size() == kMaxPatchFiles);
  const StableHasher request_hash = request_hasher(request);
  std::size_t kept_bytes = 0;
  for (const DiffFile& file : parsed->files) {
    OVIX_FUZZ_CHECK(file.header.starts_with("diff --"));
    OVIX_FUZZ_CHECK(file.id == file_id(request_hash, file));
    OVIX_FUZZ_CHECK(!file.syntax && !file.language);
    kept_bytes += file.header.size();
    for (const DiffHunk& hunk : file.hunks) {
      OVIX_FUZZ_CHECK(hunk.patch.starts_with(hunk.header) && hunk.header.starts_with("@@ "));
      OVIX_FUZZ_CHECK(hunk.id == hunk_id(request_hash, file, hunk));
      OVIX_FUZZ_CHECK(hunk.ignore_whitespace == request.ignore_whitespace);
      kept_bytes += hunk.patch.size();
      for (const DiffLine& line : hunk.lines) check_line(line);
    }
  }
  OVIX_FUZZ_CHECK(kept_bytes <= output.size());
  return 0;
}
