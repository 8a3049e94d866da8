#pragma once

// Readers of the two cat-file batch passes that fetch whole contents: ids and output bytes in,
// states out, so the protocol is checked without processes. Any deviation fails the whole pass
// with one of the fixed texts below; the caller then falls back to one `show` per side.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "git/diff/exact_diff.hpp"

namespace ovix::git::diff {

// The largest whole content acquired for one side of one file.
inline constexpr std::uint64_t kContentLimit = 1048576;

inline constexpr std::string_view kBatchMetadataIncomplete = "Git returned incomplete cat-file batch metadata";
inline constexpr std::string_view kBatchMetadataMalformed = "Git returned malformed cat-file batch metadata";
inline constexpr std::string_view kBatchObjectSizeInvalid = "Git returned an invalid cat-file object size";
inline constexpr std::string_view kBatchMetadataUnexpected = "Git returned unexpected cat-file batch metadata";
inline constexpr std::string_view kBatchContentsIncomplete = "Git returned incomplete cat-file batch contents";
inline constexpr std::string_view kBatchContentsMalformed = "Git returned malformed cat-file batch contents";
inline constexpr std::string_view kBatchContentSizeInvalid = "Git returned an invalid cat-file content size";
inline constexpr std::string_view kBatchObjectChanged = "Git changed a cat-file object between batch passes";
inline constexpr std::string_view kBatchContentsTruncated = "Git returned truncated cat-file batch contents";
inline constexpr std::string_view kBatchContentsUnexpected = "Git returned unexpected cat-file batch contents";

// A blob the metadata pass found, small enough to fetch.
struct ListedBlob {
  std::string id;
  std::uint64_t size = 0;

  friend bool operator==(const ListedBlob&, const ListedBlob&) = default;
};

struct BatchMetadata {
  // Ids settled by the metadata alone: Missing, or TooLarge with kContentLimit.
  std::vector<std::pair<std::string, ContentState>> settled;
  std::vector<ListedBlob> listed;  // in the order asked

  friend bool operator==(const BatchMetadata&, const BatchMetadata&) = default;
};

// Standard-output limits that a correct answer always fits: 160 bytes per metadata line, the
// size plus 160 per content; at least 1,024; saturating.
std::size_t batch_metadata_limit(std::size_t id_count);
std::size_t batch_contents_limit(std::span<const ListedBlob> listed);

// The output of `cat-file --batch-check=%(objectname) %(objecttype) %(objectsize)` for `ids`.
std::expected<BatchMetadata, std::string_view> read_batch_metadata(std::span<const std::string> ids,
                                                                    std::string_view output);

// The output of `cat-file --batch` for `listed`: one content per listed blob, in order.
std::expected<std::vector<SharedBytes>, std::string_view> read_batch_contents(std::span<const ListedBlob> listed,
                                                                              std::string_view output);

}  // namespace ovix::git::diff
