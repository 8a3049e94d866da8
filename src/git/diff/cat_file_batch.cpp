/*
 * Checks and splits the answers of the two cat-file passes, and works out how much output each
 * pass may print. read_batch_metadata pairs one line with each asked id and either settles the id
 * or lists it with its size. That list drives the second pass: batch_contents_limit sums its
 * sizes, and read_batch_contents cuts the output by them. Both readers move one position forward
 * through the output in the order asked, so answers pair with ids by place and the output must end
 * where the last answer does.
 */
#include "git/diff/cat_file_batch.hpp"

#include "git/diff/patch_fields.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace ovix::git::diff {

namespace {

// Room for the longest line: a 64-digit id, " blob ", a 20-digit size and the newline make 91
// bytes, and a content adds one newline after it.
constexpr std::size_t kPerEntry = 160;
constexpr std::size_t kMinimumLimit = 1024;

std::size_t saturating_add(std::size_t a, std::size_t b) {
  // Compares before adding, because an unsigned sum past the maximum would wrap to a small limit.
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

// Fields between single spaces; empty fields count.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = line.find(' ', start);
    // The views point into `line`, so they live only as long as the output. A doubled space gives
    // an empty field: "x  12" has three fields, and the callers refuse it because the middle one
    // is not "blob".
    fields.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

std::optional<std::uint64_t> parse_size(std::string_view text) {
  return parse_unsigned(text, 10, std::numeric_limits<std::uint64_t>::max());
}

// Git prints ids in lower case; an id asked in upper case is the same object.
bool same_id(std::string_view printed, std::string_view asked) {
  // Ids of different lengths are unequal, so an abbreviated id does not match the full one.
  return std::ranges::equal(printed, asked, [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

}  // namespace

std::size_t batch_metadata_limit(std::size_t id_count) {
  // Dividing first keeps the product from wrapping. Three ids give 480, which the minimum raises
  // to 1,024; ten give 1,600.
  const std::size_t limit =
      id_count > std::numeric_limits<std::size_t>::max() / kPerEntry ? std::numeric_limits<std::size_t>::max()
                                                                      : id_count * kPerEntry;
  return std::max(limit, kMinimumLimit);
}

std::size_t batch_contents_limit(std::span<const ListedBlob> listed) {
  std::size_t limit = 0;
  for (const ListedBlob& blob : listed) {
    const std::size_t size =
        blob.size > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                            : static_cast<std::size_t>(blob.size);
    // Blobs of 3,000 and 0 bytes give 3,160 + 160 = 3,320: an empty blob still needs room for its
    // header line and closing newline.
    limit = saturating_add(limit, saturating_add(size, kPerEntry));
  }
  return std::max(limit, kMinimumLimit);
}

std::expected<BatchMetadata, std::string_view> read_batch_metadata(std::span<const std::string> ids,
                                                                    std::string_view output) {
  // Without this the last line would seem to be followed by another and fail as unexpected. Only
  // one newline goes, so an extra blank line still fails.
  if (output.ends_with('\n')) output.remove_suffix(1);
  BatchMetadata metadata;
  std::size_t pos = 0;
  bool lines_left = !output.empty();
  for (const std::string& id : ids) {
    if (!lines_left) return std::unexpected(kBatchMetadataIncomplete);
    const std::size_t lf = output.find('\n', pos);
    const std::string_view line = output.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    lines_left = lf != std::string_view::npos;
    pos = lines_left ? lf + 1 : output.size();

    const auto fields = fields_of(line);
    if (fields.size() == 3) {
      if (!same_id(fields[0], id) || fields[1] != "blob") return std::unexpected(kBatchMetadataMalformed);
      const auto size = parse_size(fields[2]);
      if (!size) return std::unexpected(kBatchObjectSizeInvalid);
      // A blob of exactly kContentLimit bytes is still listed; one byte more settles it here, so
      // it never enters the contents pass.
      if (*size > kContentLimit) {
        metadata.settled.emplace_back(id, ContentState{ContentState::TooLarge{kContentLimit}});
      } else {
        metadata.listed.push_back({id, *size});
      }
    } else if (fields.size() == 2 && fields[1] == "missing") {
      metadata.settled.emplace_back(id, ContentState{ContentState::Missing{}});
    } else {
      return std::unexpected(kBatchMetadataMalformed);
    }
  }
  if (lines_left) return std::unexpected(kBatchMetadataUnexpected);
  return metadata;
}

std::expected<std::vector<SharedBytes>, std::string_view> read_batch_contents(std::span<const ListedBlob> listed,
                                                                              std::string_view output) {
  std::vector<SharedBytes> contents;
  contents.reserve(listed.size());
  std::size_t pos = 0;
  for (const ListedBlob& blob : listed) {
    const std::size_t lf = pos < output.size() ? output.find('\n', pos) : std::string_view::npos;
    if (lf == std::string_view::npos) return std::unexpected(kBatchContentsIncomplete);
    const auto fields = fields_of(output.substr(pos, lf - pos));
    if (fields.size() != 3 || !same_id(fields[0], blob.id) || fields[1] != "blob") {
      return std::unexpected(kBatchContentsMalformed);
    }
    const auto size = parse_size(fields[2]);
    if (!size) return std::unexpected(kBatchContentSizeInvalid);
    // The output limit was computed from the listed size, so a different size here cannot be
    // accepted.
    if (*size != blob.size) return std::unexpected(kBatchObjectChanged);
    const std::uint64_t start = lf + 1;
    if (*size > std::numeric_limits<std::uint64_t>::max() - start) return std::unexpected(kBatchContentSizeInvalid);
    // The size, not a newline search, finds the end, since a blob may hold newlines itself. With a
    // 40-digit id and "abc", the header's newline is at 47, the content starts at 48, the closing
    // newline is at 51 and the next header starts at 52.
    const std::uint64_t end = start + *size;
    if (end >= output.size() || output[end] != '\n') return std::unexpected(kBatchContentsTruncated);
    contents.push_back(std::make_shared<const std::string>(output.substr(start, *size)));
    pos = end + 1;
  }
  // Each content's closing newline was already stepped over, so nothing is trimmed here; an empty
  // list accepts only empty output.
  if (pos != output.size()) return std::unexpected(kBatchContentsUnexpected);
  return contents;
}

}  // namespace ovix::git::diff
