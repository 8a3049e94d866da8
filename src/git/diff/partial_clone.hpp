#pragma once

// A comparison in a partial clone whose objects are not all there. While the repository is
// untrusted Git may not fetch them (the fetch runs what the repository names for its remote), so
// Git fails: this tells that failure from any other and names the file it concerns.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git/command/git_process_error.hpp"
#include "git/command/git_settings.hpp"
#include "git/diff/diff_error.hpp"
#include "git/diff/diff_request.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::diff {

// The id of the object Git says it could not fetch from the promisor remote, in its standard
// error; nothing when it says no such thing.
std::optional<std::string> unfetched_object(std::string_view stderr_bytes);

// The object a comparison in `root` failed for because Git may not fetch it: nothing for any other
// failure, and for a trusted repository (there Git tried, and its own message says why it could
// not).
std::optional<std::string> held_back_fetch(const std::filesystem::path& root, const GitProcessError& error);

// The path of `object` in a raw `-z --no-abbrev` listing, on either side of a record.
std::optional<std::filesystem::path> path_of_object(std::string_view listing, std::string_view object);

// The error for `request`, whose comparison needs `object`: with the path the comparison has it
// at, from a listing of the ids it compares (which needs no file contents), else the request's
// only path, else none.
DiffError not_in_partial_clone(const std::filesystem::path& root, const DiffRequest& request, std::string object,
                               const GitSettings& settings, const platform::CancelToken& cancel);

}  // namespace ovix::git::diff
