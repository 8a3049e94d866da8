#pragma once

// The whole old and new content of every file of an exact diff. Every blob the patch names is
// fetched by two cat-file batch processes for all files together; each side is then resolved by
// target, falling back to one `show` per side where the batch did not deliver and reading the
// working-tree file directly. A side that cannot be fetched says why; nothing here fails the
// acquisition.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "git/command/git_process_error.hpp"
#include "git/command/git_settings.hpp"
#include "git/diff/diff_request.hpp"
#include "git/diff/exact_diff.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::diff {

// Object id text -> what the batch passes found for it.
using ContentResults = std::unordered_map<std::string, ContentState>;

// 40 or 64 hexadecimal digits in either case, not all zeros (the id of a side without object).
bool is_usable_object_id(std::string_view id);

// The ids to fetch, first seen first: per file without a special kind, the old side's id (unless
// a stash without base) then the new side's (never the working tree's); usable ids, no repeats.
std::vector<std::string> blob_list(const DiffRequest& request, std::span<const DiffFile> files);

// Runs the metadata pass and, for the blobs it lists, the contents pass. A failed run or a
// protocol error marks the ids of that pass Error; the metadata pass's Missing and TooLarge stay.
ContentResults fetch_blobs(const std::filesystem::path& root, std::span<const std::string> ids,
                           const GitSettings& settings, const platform::CancelToken& cancel);

// `show --end-of-options SPEC`: exit 128 is Missing; output over the limit TooLarge.
ContentState show_object(const std::filesystem::path& root, std::string_view spec, const GitSettings& settings,
                         const platform::CancelToken& cancel);

// Both sides of one file, resolved by target.
FileContents object_specs_for_file(const std::filesystem::path& root, const DiffRequest& request,
                                   const DiffFile& file, const ContentResults& results, const GitSettings& settings,
                                   const platform::CancelToken& cancel);

// One FileContents per file, in file order.
std::vector<FileContents> file_contents(const std::filesystem::path& root, const DiffRequest& request,
                                        std::span<const DiffFile> files, const ContentResults& results,
                                        const GitSettings& settings, const platform::CancelToken& cancel);

}  // namespace ovix::git::diff
