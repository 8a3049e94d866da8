#pragma once

// Syntax preparation of an acquired diff: each file's language, each side highlighted at most
// once (from its whole content, or from its own patch lines joined when the content was too
// large), every patch line given the spans of the content line it shows, each side's line table
// for the whole-file view, and per file why a side went unhighlighted. Runs on the diff job's
// thread; the only lock taken is the compiled-query cache's, inside each highlight call.

#include <expected>
#include <span>

#include "diff/cache_keys.hpp"
#include "diff/prepared_diff.hpp"
#include "diff/syntax/syntax_error.hpp"
#include "git/diff/exact_diff.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::diff::syntax {

// The annotated diff with the key it was prepared under; the intra-line step then fills it in
// place, and it is the prepared diff the caches share.
using PreparedSyntax = PreparedDiff;

// The joined patch lines of a side are highlighted only while they total at most this many bytes,
// a newline counted after each line.
inline constexpr std::uint64_t kPatchFallbackLimit = 262'144;

// The key a preparation of `diff` with these contents would be cached under. Reads only.
SyntaxCacheKey syntax_cache_key(const DiffCacheKey& request, const git::diff::ExactDiff& diff,
                                std::span<const git::diff::FileContents> contents);

// Prepares `diff` (taken over) from the whole contents, which are only read and looked up by file
// id; they must not be the taken-over diff's own list, which the result leaves empty. The cancel
// flag is read before each file and before each side; when raised, the partial work is dropped and
// the only error, `Cancelled`, is returned. Highlighting failures stay with their file as notices.
std::expected<PreparedSyntax, SyntaxError> prepare_diff_syntax(git::diff::ExactDiff diff,
                                                               std::span<const git::diff::FileContents> contents,
                                                               DiffCacheKey request,
                                                               const platform::CancelToken& cancel);

}  // namespace ovix::diff::syntax
