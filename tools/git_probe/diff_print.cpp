/*
 * Turns the records of an exact diff into text on standard output. print_file writes the line
 * built by file_line, then walks the hunks and writes each of their lines through line_line. Small
 * helpers render single values and put "-" or "none" where an optional is empty, while enum names
 * come from tables indexed by the enum's value. Nothing here keeps state between calls.
 */
#include "diff_print.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>

#include "probe.hpp"

namespace ovix::probe {

namespace {

using git::diff::DiffFile;
using git::diff::DiffLine;
using git::diff::SpecialKind;

// name_of indexes this table and the three below by the enum's numeric value without a range
// check, so order and length must follow the enumerators.
constexpr std::array<std::string_view, 8> kStatusNames{
    "Modified", "Added", "Deleted", "Renamed", "Copied", "ModeChanged", "Binary", "Submodule",
};
constexpr std::array<std::string_view, 4> kLineKinds{"ctx", "add", "del", "eol"};
constexpr std::array<std::string_view, 3> kEndings{"lf", "crlf", "none"};
constexpr std::array<std::string_view, 3> kMarkerSides{"old", "new", "both"};

template <typename Array, typename Enum>
std::string_view name_of(const Array& names, Enum value) {
  return names[static_cast<std::size_t>(value)];
}

std::string optional_field(const std::optional<std::string>& text) { return text ? escape_field(*text) : "-"; }

std::string path_field(const std::optional<std::filesystem::path>& path) {
  return path ? escape_field(path->native()) : "-";
}

// Six octal digits, padded with zeros: the value 33188 prints as 100644.
std::string mode_field(const std::optional<std::uint32_t>& mode) { return mode ? fmt::format("{:06o}", *mode) : "-"; }

std::string number_field(const std::optional<std::uint32_t>& number) {
  return number ? std::to_string(*number) : "-";
}

// The last branch takes whatever alternative is not named before it, so that type must have a
// numeric mode member or the visitor does not compile.
std::string special_field(const std::optional<SpecialKind>& special) {
  if (!special) return "none";
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, SpecialKind::Binary>) {
          return "binary";
        } else if constexpr (std::is_same_v<T, SpecialKind::Submodule>) {
          return fmt::format("submodule:{}:{}:{}", optional_field(kind.old_commit), optional_field(kind.new_commit),
                             kind.dirty ? 1 : 0);
        } else if constexpr (std::is_same_v<T, SpecialKind::CombinedMerge>) {
          return "combined";
        } else {
          return fmt::format("unsupported:{:06o}", kind.mode);
        }
      },
      special->value);
}

std::string line_line(const DiffLine& line) {
  // The leading space belongs to the side, so a line without one leaves no double space before the
  // text.
  std::string side = line.marker_side ? fmt::format(" {}", name_of(kMarkerSides, *line.marker_side)) : "";
  return fmt::format("  {} {} {} {}{} |{}|", name_of(kLineKinds, line.kind), number_field(line.old_number),
                     number_field(line.new_number), name_of(kEndings, line.ending), side, escape(line.text));
}

}  // namespace

std::string escape_field(std::string_view bytes) {
  std::string escaped = escape(bytes);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    // Spaces are replaced after escape() has run, so the backslash added here does not pass
    // through it again.
    if (c == ' ') {
      out += "\\x20";
    } else {
      out += c;
    }
  }
  return out;
}

std::string file_line(const DiffFile& file) {
  return fmt::format(
      "file {} old={} new={} old_id={} new_id={} old_mode={} new_mode={} similarity={} special={} id={:016x}",
      name_of(kStatusNames, file.status), path_field(file.old_path), path_field(file.new_path),
      optional_field(file.old_id), optional_field(file.new_id), mode_field(file.old_mode), mode_field(file.new_mode),
      file.similarity ? std::to_string(*file.similarity) : "-", special_field(file.special), file.id);
}

void print_file(const DiffFile& file, bool summary, bool raw) {
  std::printf("%s\n", file_line(file).c_str());
  // Returning before the raw check lets summary win: with both flags only the file line is
  // printed.
  if (summary) return;
  if (raw) std::printf("  header |%s|\n", escape(file.header).c_str());
  for (const auto& hunk : file.hunks) {
    std::printf("hunk %u,%u %u,%u ws=%d id=%016llx |%s|\n", hunk.old_start, hunk.old_count, hunk.new_start,
                hunk.new_count, hunk.ignore_whitespace ? 1 : 0, static_cast<unsigned long long>(hunk.id),
                escape(hunk.header).c_str());
    if (raw) std::printf("  patch |%s|\n", escape(hunk.patch).c_str());
    for (const auto& line : hunk.lines) std::printf("%s\n", line_line(line).c_str());
  }
}

}  // namespace ovix::probe
