#pragma once

// What one cached diff value keeps alive, in bytes, for the caches' byte budget: the value itself,
// the heap blocks of its strings and vectors and the buffers it shares, each counted once per
// value (a buffer two values share counts in both). An estimate in the allocator's terms, not
// its exact figure; walking a value costs one pass over its lines.

#include <cstddef>

#include "diff/cache_keys.hpp"
#include "diff/prepared_diff.hpp"
#include "diff/presentation.hpp"
#include "git/diff/exact_diff.hpp"

namespace ovix::tasks {

std::size_t cached_bytes(const git::diff::ExactDiff& diff);
std::size_t cached_bytes(const diff::PreparedDiff& prepared);
std::size_t cached_bytes(const diff::DiffPresentation& presentation);

// What a key keeps alive beside its value while a cache holds it: the heap blocks (the request's
// paths above all) of its two copies, one in the map and one in the recency order, which count
// against the same budget.
std::size_t key_bytes(const diff::DiffCacheKey& key);
std::size_t key_bytes(const diff::SyntaxCacheKey& key);
std::size_t key_bytes(const diff::PresentationOptions& key);

}  // namespace ovix::tasks
