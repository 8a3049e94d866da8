/*
 * Adds up the memory behind a cached diff value by walking it from files to hunks, lines and
 * spans. The helpers whose names end in heap return only what an object holds outside its own
 * bytes, because those bytes are already in its parent's sizeof or in its vector's block. The
 * public functions add the sizeof of the outermost object once. A new member that owns heap memory
 * must be added to the matching helper, or the cache budget will undercount it.
 */
#include "tasks/diff_cache_bytes.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovix::tasks {

namespace {

// The heap block of a string: none while it fits in the object itself.
std::size_t heap(const std::string& text) {
  // An empty string's capacity is the size of the inline buffer. Where that is 15, a capacity of
  // 15 costs nothing and a capacity of 30 costs 31, the extra byte being the terminator.
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

std::size_t heap(const std::filesystem::path& path) { return heap(path.native()); }

// An engaged value lies inside the optional, so only its own heap block is added.
template <class T>
std::size_t heap(const std::optional<T>& value) {
  return value ? heap(*value) : 0;
}

// The vector's block and what each element holds beyond its own bytes.
template <class T, class Each>
std::size_t heap(const std::vector<T>& items, Each each) {
  // Capacity rather than size, because reserved but unused slots take memory too: 3 items of 40
  // bytes in a block for 4 count as 160.
  std::size_t bytes = items.capacity() * sizeof(T);
  for (const auto& item : items) bytes += each(item);
  return bytes;
}

// For elements that own no heap memory; it skips the walk, so an element type that gains a string
// or vector needs the other overload.
template <class T>
std::size_t heap_plain(const std::vector<T>& items) {
  return items.capacity() * sizeof(T);
}

// A shared buffer: its object, its block and the control block beside it.
std::size_t shared(const git::diff::SharedBytes& bytes) {
  // A null buffer costs nothing. The two longs stand for the control block, 16 bytes where long
  // has 8.
  return bytes ? sizeof(std::string) + heap(*bytes) + 2 * sizeof(long) : 0;
}

std::size_t span_heap(const git::diff::LineSpan& span) { return heap(span.name); }

std::size_t spans(const std::vector<git::diff::LineSpan>& items) { return heap(items, span_heap); }

std::size_t side_heap(const git::diff::SyntaxSide& side) {
  using git::diff::SyntaxSide;
  if (const auto* lines = std::get_if<SyntaxSide::Lines>(&side.value)) {
    std::size_t bytes = shared(lines->content);
    if (lines->lines) {
      // The vector is reached through a dereference, so its own object is counted as well as its
      // block.
      bytes += sizeof(*lines->lines) +
               heap(*lines->lines, [](const git::diff::LineEntry& line) { return spans(line.spans); });
    }
    return bytes;
  }
  if (const auto* unavailable = std::get_if<SyntaxSide::Unavailable>(&side.value)) return heap(unavailable->message);
  // The remaining alternatives count as zero, so one that gains heap data needs a branch above.
  return 0;
}

std::size_t line_heap(const git::diff::DiffLine& line) {
  return heap(line.text) + spans(line.spans) + heap_plain(line.ranges);
}

std::size_t hunk_heap(const git::diff::DiffHunk& hunk) {
  return heap(hunk.header) + heap(hunk.patch) + heap(hunk.lines, line_heap);
}

std::size_t file_heap(const git::diff::DiffFile& file) {
  std::size_t bytes = heap(file.header) + heap(file.old_path) + heap(file.new_path) + heap(file.old_id) +
                      heap(file.new_id) + heap(file.hunks, hunk_heap);
  // Syntax is optional: a file without it adds nothing here, and one with it adds both sides.
  if (file.syntax) bytes += side_heap(file.syntax->old_side) + side_heap(file.syntax->new_side);
  return bytes;
}

std::size_t content_heap(const git::diff::ContentState& state) {
  using git::diff::ContentState;
  if (const auto* text = std::get_if<ContentState::Text>(&state.value)) return shared(text->bytes);
  if (const auto* error = std::get_if<ContentState::Error>(&state.value)) return heap(error->message);
  return 0;
}

std::size_t paths_heap(const std::vector<std::filesystem::path>& paths) {
  return heap(paths, [](const std::filesystem::path& path) { return heap(path); });
}

std::size_t diff_heap(const git::diff::ExactDiff& diff) {
  std::size_t bytes =
      paths_heap(diff.request.paths) + heap(diff.files, file_heap) + heap_plain(diff.notices) + shared(diff.patch);
  bytes += heap(diff.contents, [](const git::diff::FileContents& contents) {
    return content_heap(contents.old_side) + content_heap(contents.new_side);
  });
  // Without an identity there are no ids or worktree entries to count.
  if (diff.identity) {
    bytes += heap(diff.identity->head) + heap(diff.identity->index);
    bytes += heap(diff.identity->worktree,
                  [](const git::identity::WorktreeEntry& entry) { return heap(entry.path) + heap(entry.content); });
  }
  return bytes;
}

}  // namespace

std::size_t cached_bytes(const git::diff::ExactDiff& diff) { return sizeof(diff) + diff_heap(diff); }

// Uses diff_heap rather than cached_bytes for the inner diff, whose own bytes are already in
// sizeof(prepared); otherwise they would count twice.
std::size_t cached_bytes(const diff::PreparedDiff& prepared) { return sizeof(prepared) + diff_heap(prepared.diff); }

std::size_t cached_bytes(const diff::DiffPresentation& presentation) {
  std::size_t bytes = sizeof(presentation);
  if (presentation.rows) {
    bytes += sizeof(*presentation.rows) + heap(*presentation.rows, [](const diff::DiffRow& row) {
               return heap(row.text) + spans(row.spans) + heap_plain(row.ranges);
             });
  }
  return bytes;
}

namespace {

// Each cache holds a key twice: in its map and in its recency order.
constexpr std::size_t kKeyCopies = 2;

std::size_t key_heap(const diff::DiffCacheKey& key) { return heap(key.repository) + paths_heap(key.request.paths); }

// Builds on the single-copy size of the nested key. The doubling stays in key_bytes, because
// doubling at each level would count the inner key four times: 100 bytes of diff key and 20 of
// files give 240, not 440.
std::size_t key_heap(const diff::SyntaxCacheKey& key) { return key_heap(key.diff_key) + heap_plain(key.files); }

}  // namespace

std::size_t key_bytes(const diff::DiffCacheKey& key) { return kKeyCopies * key_heap(key); }

std::size_t key_bytes(const diff::SyntaxCacheKey& key) { return kKeyCopies * key_heap(key); }

// The option flags lie inside the object and own no heap memory, so only the nested key counts.
std::size_t key_bytes(const diff::PresentationOptions& key) { return kKeyCopies * key_heap(key.key); }

}  // namespace ovix::tasks
