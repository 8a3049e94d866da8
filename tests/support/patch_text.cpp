/*
 * Renders a parsed patch as text for comparison with a hand-written record. One walk goes from
 * files to hunks to lines, and small helpers turn optional values, paths and special kinds into
 * fields. Absent values become "-", and bytes that could blur the layout are escaped, so differing
 * texts stay distinguishable.
 */
#include "support/patch_text.hpp"

#include <fmt/format.h>

#include <array>

namespace ovix::test {

using namespace git::diff;

namespace {

std::string visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped as well, so a literal "\x09" in the text cannot be mistaken for a
    // tab: the tab prints as \x09, the literal as \x5cx09. The unsigned type keeps bytes from 0x80
    // up positive, so 0xe9 prints as \xe9.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\x{:02x}", c);
    }
  }
  return out;
}

// An empty string gives an empty field, which differs from the "-" of an absent one.
std::string optional_text(const std::optional<std::string>& text) { return text ? visible(*text) : "-"; }
std::string path_text(const std::optional<std::filesystem::path>& path) { return path ? visible(path->native()) : "-"; }
// Modes print in octal as Git writes them, so 33188 becomes 100644.
std::string mode_text(const std::optional<std::uint32_t>& mode) { return mode ? fmt::format("{:o}", *mode) : "-"; }
std::string number_text(const std::optional<std::uint32_t>& n) { return n ? std::to_string(*n) : "-"; }

std::string special_text(const std::optional<SpecialKind>& special) {
  if (!special) return "none";
  // The kind must match the alternative held in the value, since std::get throws on any other.
  switch (special->kind()) {
    case SpecialKind::Kind::Binary:
      return "binary:|" + visible(std::get<SpecialKind::Binary>(special->value).line) + "|";
    case SpecialKind::Kind::Submodule: {
      const auto& s = std::get<SpecialKind::Submodule>(special->value);
      return fmt::format("submodule:{}:{}:{}", optional_text(s.old_commit), optional_text(s.new_commit),
                         s.dirty ? 1 : 0);
    }
    case SpecialKind::Kind::CombinedMerge:
      return "combined";
    case SpecialKind::Kind::UnsupportedMode:
      return fmt::format("unsupported:{:o}", std::get<SpecialKind::UnsupportedMode>(special->value).mode);
  }
  // Reached when the kind is none of the enumerators handled above.
  return "?";
}

// The tables from here on are indexed by the numeric value of an enumerator, without a range
// check. Their order and length must follow the enums, or lines get the wrong word.
constexpr std::array<std::string_view, 8> kStatus{"Modified", "Added",       "Deleted", "Renamed",
                                                  "Copied",   "ModeChanged", "Binary",  "Submodule"};
constexpr std::array<std::string_view, 4> kKinds{"ctx", "add", "del", "eol"};
constexpr std::array<std::string_view, 3> kEndings{"lf", "crlf", "none"};
constexpr std::array<std::string_view, 3> kSides{"old", "new", "both"};

}  // namespace

std::string patch_text(const ParsedPatch& patch) {
  std::string out;
  for (const DiffFile& file : patch.files) {
    out += fmt::format("file {} old={} new={} ids={}..{} modes={},{} sim={} special={}\n",
                       kStatus[static_cast<std::size_t>(file.status)], path_text(file.old_path),
                       path_text(file.new_path), optional_text(file.old_id), optional_text(file.new_id),
                       mode_text(file.old_mode), mode_text(file.new_mode),
                       file.similarity ? std::to_string(*file.similarity) : "-", special_text(file.special));
    for (const DiffHunk& hunk : file.hunks) {
      out += fmt::format("hunk -{},{} +{},{} ws={} |{}|\n", hunk.old_start, hunk.old_count, hunk.new_start,
                         hunk.new_count, hunk.ignore_whitespace ? 1 : 0, visible(hunk.header));
      for (const DiffLine& line : hunk.lines) {
        // A line of kind index 2 with old number 3, no new number, ending index 0, no marker side
        // and the text "a" prints as "  del 3 - lf |a|". The side brings its own leading space, so
        // its absence leaves no gap.
        out += fmt::format("  {} {} {} {}{} |{}|\n", kKinds[static_cast<std::size_t>(line.kind)],
                           number_text(line.old_number), number_text(line.new_number),
                           kEndings[static_cast<std::size_t>(line.ending)],
                           line.marker_side ? " " + std::string(kSides[static_cast<std::size_t>(*line.marker_side)]) : "",
                           visible(line.text));
      }
    }
  }
  if (patch.dropped) out += "dropped\n";
  return out;
}

}  // namespace ovix::test
