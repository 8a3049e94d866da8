#pragma once

// Why a porcelain v2 status output was refused. The first malformed record fails the whole
// output; the display texts are exact because users read them.

#include <cstdint>
#include <string>
#include <string_view>

namespace ovix::git::status {

// The record kinds a Malformed error names.
inline constexpr std::string_view kOrdinaryRecord = "ordinary";
inline constexpr std::string_view kRenameRecord = "rename";
inline constexpr std::string_view kUnmergedRecord = "unmerged";
inline constexpr std::string_view kUntrackedRecord = "untracked";
inline constexpr std::string_view kXyField = "XY";
inline constexpr std::string_view kUnmergedStage = "unmerged stage";

struct StatusParseError {
  enum class Kind : std::uint8_t {
    Malformed,              // "status contains a malformed {record_kind} record"
    MissingOriginalPath,    // "status rename record is missing its original path"
    UnsupportedRecordType,  // "status contains an unsupported record type {byte}"
    UnsupportedChangeCode,  // "status contains an unsupported change code {byte}"
    NonNormalPath,          // "status path contains non-normal components"
    InvalidMode,            // "status mode is invalid"
    InvalidObjectId,        // "status object ID is invalid"
    InvalidSubmodule,       // "status submodule field is invalid"
    Unterminated,           // "status contains an unterminated record"
  };

  Kind kind = Kind::Malformed;
  std::string_view record_kind;  // Malformed: one of the constants above
  unsigned char byte = 0;        // the unsupported byte of the two Unsupported kinds

  static StatusParseError malformed(std::string_view what) { return {Kind::Malformed, what, 0}; }
  static StatusParseError unsupported_record_type(unsigned char b) { return {Kind::UnsupportedRecordType, {}, b}; }
  static StatusParseError unsupported_change_code(unsigned char b) { return {Kind::UnsupportedChangeCode, {}, b}; }
  static StatusParseError of(Kind kind) { return {kind, {}, 0}; }

  std::string display() const;

  friend bool operator==(const StatusParseError&, const StatusParseError&) = default;
};

}  // namespace ovix::git::status
