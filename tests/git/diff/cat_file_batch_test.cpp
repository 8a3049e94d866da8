// The two cat-file batch readers as pure functions: every protocol text, and what a correct
// answer gives.
#include <gtest/gtest.h>

#include "git/diff/cat_file_batch.hpp"

namespace ovix::git::diff {
namespace {

// Forty characters is the length of a SHA-1 id in hex, so these pass as full object names.
const std::string A(40, 'a');
const std::string B(40, 'b');

// Answers are matched to ids by position. A found blob goes to listed with its size. An id that
// already has a final state, such as missing, goes to settled and needs no content read.
TEST(CatFileBatch, Metadata) {
  const std::vector<std::string> ids{A, B};
  auto read = read_batch_metadata(ids, A + " blob 12\n" + B + " missing\n");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->listed, (std::vector<ListedBlob>{{A, 12}}));
  EXPECT_EQ(read->settled, (std::vector<std::pair<std::string, ContentState>>{{B, {ContentState::Missing{}}}}));

  // The size limit is inclusive: 1048576 is listed, while 1048577 settles as TooLarge, which
  // carries the limit and not the blob's own size. A leading plus sign is accepted, and so is a
  // last line without its newline.
  auto sizes = read_batch_metadata(ids, A + " blob +1048576\n" + B + " blob 1048577");
  ASSERT_TRUE(sizes.has_value());
  EXPECT_EQ(sizes->listed, (std::vector<ListedBlob>{{A, 1048576}}));
  EXPECT_EQ(sizes->settled,
            (std::vector<std::pair<std::string, ContentState>>{{B, {ContentState::TooLarge{1048576}}}}));
  // Git prints ids in lower case whatever case they were asked in.
  std::string upper = A;
  for (char& c : upper) c = 'A';
  EXPECT_TRUE(read_batch_metadata(std::vector{upper}, A + " blob 1\n").has_value());

  // Each row breaks one rule. Too few answers are incomplete, and anything after the last one is
  // unexpected, even an empty line. 18446744073709551616 is 2^64, one more than 64 bits hold.
  const std::pair<std::string, std::string_view> refused[] = {
      {A + " blob 12\n", kBatchMetadataIncomplete},
      {"", kBatchMetadataIncomplete},
      {A + " blob 12\n" + B + " missing\nextra\n", kBatchMetadataUnexpected},
      {A + " blob 12\n" + B + " missing\n\n", kBatchMetadataUnexpected},
      {B + " blob 12\n" + B + " missing\n", kBatchMetadataMalformed},
      {A + " tree 12\n" + B + " missing\n", kBatchMetadataMalformed},
      {A + "  blob 12\n" + B + " missing\n", kBatchMetadataMalformed},
      {A + " blob 12\n" + B + " ambiguous\n", kBatchMetadataMalformed},
      {A + " blob 12 x\n" + B + " missing\n", kBatchMetadataMalformed},
      {A + " blob -1\n" + B + " missing\n", kBatchObjectSizeInvalid},
      {A + " blob 18446744073709551616\n" + B + " missing\n", kBatchObjectSizeInvalid},
      {A + " blob 1\r\n" + B + " missing\n", kBatchObjectSizeInvalid},
  };
  for (const auto& [output, text] : refused) EXPECT_EQ(read_batch_metadata(ids, output), std::unexpected(text)) << output;
}

// Content is cut by the size in its header, not by lines: "x\ny" is three bytes with a newline
// inside. An empty blob still has its closing newline, hence "blob 0\n\n".
TEST(CatFileBatch, Contents) {
  const std::vector<ListedBlob> listed{{A, 3}, {B, 0}};
  auto read = read_batch_contents(listed, A + " blob 3\nx\ny\n" + B + " blob 0\n\n");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ(*(*read)[0], "x\ny");
  EXPECT_EQ(*(*read)[1], "");

  // The size 4 row is consistent in itself, but the blob was listed with 3, so it counts as
  // changed. In "x\nyz" the byte after the third is z where the closing newline belongs, so it
  // counts as truncated.
  const std::pair<std::string, std::string_view> refused[] = {
      {"", kBatchContentsIncomplete},
      {A + " blob 3\nx\ny\n", kBatchContentsIncomplete},
      {A + " blob 3\nx\ny\n" + B + " blob 0", kBatchContentsIncomplete},
      {A + " blob 3 \nx\ny\n" + B + " blob 0\n\n", kBatchContentsMalformed},
      {B + " blob 3\nx\ny\n" + B + " blob 0\n\n", kBatchContentsMalformed},
      {A + " missing\n", kBatchContentsMalformed},
      {A + " blob x\nx\ny\n" + B + " blob 0\n\n", kBatchContentSizeInvalid},
      {A + " blob 4\nx\ny\n\n" + B + " blob 0\n\n", kBatchObjectChanged},
      {A + " blob 3\nx\nyz" + B + " blob 0\n\n", kBatchContentsTruncated},
      {A + " blob 3\nx\ny", kBatchContentsTruncated},
      {A + " blob 3\nx\ny\n" + B + " blob 0\n\nmore", kBatchContentsUnexpected},
  };
  for (const auto& [output, text] : refused) EXPECT_EQ(read_batch_contents(listed, output), std::unexpected(text)) << output;
  // A size whose end does not fit in 64 bits.
  EXPECT_EQ(read_batch_contents(std::vector<ListedBlob>{{A, UINT64_MAX}}, A + " blob 18446744073709551615\nx\n"),
            std::unexpected(kBatchContentSizeInvalid));
}

TEST(CatFileBatch, LimitsFitACorrectAnswer) {
  // Each id allows 160 bytes, with a floor of 1024: one id gives 1024, and 100 give 16000. A
  // product too big for size_t stops at SIZE_MAX instead of wrapping to a small limit.
  EXPECT_EQ(batch_metadata_limit(1), 1024u);
  EXPECT_EQ(batch_metadata_limit(100), 16000u);
  EXPECT_EQ(batch_metadata_limit(SIZE_MAX / 2), SIZE_MAX);
  const std::vector<ListedBlob> listed{{A, 1048576}, {B, 0}};
  // The blob sizes are added to 160 bytes for each of the two entries, which is the 320. The sum
  // also stops at SIZE_MAX.
  EXPECT_EQ(batch_contents_limit(listed), 1048576u + 320u);
  EXPECT_EQ(batch_contents_limit({}), 1024u);
  EXPECT_EQ(batch_contents_limit(std::vector<ListedBlob>{{A, UINT64_MAX}, {B, 5}}), SIZE_MAX);
}

}  // namespace
}  // namespace ovix::git::diff
