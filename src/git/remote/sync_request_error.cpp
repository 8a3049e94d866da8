/*
 * Turns a refused synchronization request into one sentence by visiting its variant with a set of
 * overloads, one per alternative. Two alternatives carry the field at fault, and their sentence
 * opens with that field's label from a fixed table. The others give fixed sentences.
 */
#include "git/remote/sync_request_error.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>

namespace ovix::git::remote {

namespace {

// "remote", "remote destination ref", "upstream remote", "upstream merge ref".
std::string_view sync_field_label(SyncField field) {
  // Indexed by the enumerator's value, so the order must follow SyncField: UpstreamRemote is 2 and
  // picks "upstream remote".
  constexpr std::array<std::string_view, 4> labels = {"remote", "remote destination ref", "upstream remote",
                                                      "upstream merge ref"};
  const auto index = static_cast<std::size_t>(field);
  // A value outside the enumeration gives an empty label instead of a read past the table.
  return index < labels.size() ? labels[index] : std::string_view();
}

}  // namespace

std::string SyncRequestError::display() const {
  // With no catch-all overload, an alternative added to Value without its own text fails to
  // compile.
  struct Text {
    std::string operator()(const InvalidName& name) const {
      return fmt::format("{} is empty or contains a NUL byte", sync_field_label(name.field));
    }
    std::string operator()(const InvalidRef& ref) const {
      return fmt::format("{} is not a full Git ref", sync_field_label(ref.field));
    }
    std::string operator()(const DetachedHead&) const {
      return "the current HEAD is detached; synchronization requires a named branch";
    }
    std::string operator()(const MissingRef&) const { return "the synchronization request is missing a required ref"; }
    std::string operator()(const MissingExpectedOid&) const {
      return "force-with-lease requires an explicit expected remote object ID";
    }
    std::string operator()(const ForceWithLeaseUnavailable&) const {
      return "force-with-lease is available only after a rejected normal push";
    }
    std::string operator()(const ExpectedOidNotHexadecimal&) const {
      return "the expected remote object ID is not hexadecimal";
    }
  };
  return std::visit(Text{}, value);
}

}  // namespace ovix::git::remote
