/*
 * Turns a TerminalSequenceError into text in two forms: a sentence for users and a compact form
 * with the variant's name. Both visit the variant with a local struct that has one overload per
 * alternative, so the alternative held picks the wording. The compact form also looks its name up
 * in a table by the variant's index, which ties that table to the order of the alternatives.
 */
#include "terminal/sequence_error.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::terminal {

namespace {

using E = TerminalSequenceError;

// Must stay in the order of TerminalSequenceError::Value, because debug_text indexes it with
// value.index(): ShapeLimit is entry 1 in both. Swapped names would still compile and label errors
// wrongly.
constexpr std::array<std::string_view, 8> kNames = {
    "InvalidShape",
    "ShapeLimit",
    "PayloadLimit",
    "Osc7WorkingDirectory",
    "Osc7WorkingDirectoryLimit",
    "Osc9WorkingDirectory",
    "Osc9WorkingDirectoryLimit",
    "ClipboardLimit",
};
// Compares counts only: an alternative added without a name stops the build, a reordering does
// not.
static_assert(kNames.size() == std::variant_size_v<E::Value>);

std::string shown(const std::filesystem::path& path) { return platform::lossy_utf8(path.native()); }

}  // namespace

// The maxima come from the header's constants, so a changed limit changes its message too. 257
// records read "grid shape frame has 257 records; maximum is 256".
std::string TerminalSequenceError::display() const {
  struct Text {
    std::string operator()(const E::InvalidShape& e) const { return fmt::format("invalid grid shape: {}", e.detail); }
    std::string operator()(const E::ShapeLimit& e) const {
      return fmt::format("grid shape frame has {} records; maximum is {}", e.records, kMaxShapeRecords);
    }
    std::string operator()(const E::PayloadLimit& e) const {
      return fmt::format("grid shape payload is {} bytes; maximum is {}", e.bytes, kMaxShapePayloadBytes);
    }
    std::string operator()(const E::Osc7WorkingDirectory& e) const {
      return fmt::format("OSC 7 working directory {} cannot be encoded as a local file URI", shown(e.path));
    }
    std::string operator()(const E::Osc7WorkingDirectoryLimit& e) const {
      return fmt::format("OSC 7 working-directory URI is {} bytes; maximum is {}", e.bytes, kMaxWorkingDirectoryBytes);
    }
    std::string operator()(const E::Osc9WorkingDirectory& e) const {
      return fmt::format("OSC 9;9 working directory {} is not an encodable absolute control-free path", shown(e.path));
    }
    std::string operator()(const E::Osc9WorkingDirectoryLimit& e) const {
      return fmt::format("OSC 9;9 working-directory path is {} bytes; maximum is {}", e.bytes,
                         kMaxWorkingDirectoryBytes);
    }
    std::string operator()(const E::ClipboardLimit& e) const {
      return fmt::format("clipboard text is {} bytes; maximum is {}", e.bytes, kMaxClipboardBytes);
    }
  };
  // An alternative without an overload in Text fails to compile here, so a new error cannot be
  // left without a message.
  return std::visit(Text{}, value);
}

std::string TerminalSequenceError::debug_text() const {
  struct Payload {
    // Texts and paths are quoted so that they cannot pass for more of the form.
    std::string operator()(const E::InvalidShape& e) const { return platform::quoted_text(e.detail); }
    std::string operator()(const E::Osc7WorkingDirectory& e) const { return platform::quoted_text(e.path.native()); }
    std::string operator()(const E::Osc9WorkingDirectory& e) const { return platform::quoted_text(e.path.native()); }
    std::string operator()(const E::ShapeLimit& e) const { return std::to_string(e.records); }
    std::string operator()(const E::PayloadLimit& e) const { return std::to_string(e.bytes); }
    std::string operator()(const E::Osc7WorkingDirectoryLimit& e) const { return std::to_string(e.bytes); }
    std::string operator()(const E::Osc9WorkingDirectoryLimit& e) const { return std::to_string(e.bytes); }
    std::string operator()(const E::ClipboardLimit& e) const { return std::to_string(e.bytes); }
  };
  // ClipboardLimit is at index 7, so a text of 1048577 bytes gives ClipboardLimit(1048577).
  return fmt::format("{}({})", kNames[value.index()], std::visit(Payload{}, value));
}

}  // namespace ovix::terminal
