#include "git/remote/remote_config_records.hpp"

#include <algorithm>
#include <cstddef>

#include "git/record_fields.hpp"
#include "git/records.hpp"
#include "git/remote/redaction.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

namespace {

constexpr std::string_view kRemotePrefix = "remote.";

std::unexpected<RemoteConfigError> malformed(std::string_view detail) {
  return std::unexpected(RemoteConfigError{RemoteConfigError::Malformed{detail}});
}

// One configuration record split at its first line feed.
struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// The fixed texts a record reader reports, so URL and refspec records share one splitter.
// The key holds a remote name, which Git lets be any bytes, so keys are not checked; a value
// is required to be UTF-8 only when `value_not_utf8` is not empty.
struct RecordTexts {
  std::string_view no_separator;
  std::string_view value_not_utf8;
};

// NUL-ended records with empty pieces skipped, each checked for its separator and, where asked,
// its value's encoding before `take` sees it; the first failure wins.
template <typename Take>
std::expected<void, RemoteConfigError> for_each_record(std::string_view output, const RecordTexts& texts, Take take) {
  for (std::string_view record : split_nul_fields(output)) {
    if (record.empty()) continue;
    const std::size_t lf = record.find('\n');
    if (lf == std::string_view::npos) return malformed(texts.no_separator);
    const KeyValue kv{record.substr(0, lf), record.substr(lf + 1)};
    if (!texts.value_not_utf8.empty() && !platform::is_valid_utf8(kv.value)) return malformed(texts.value_not_utf8);
    if (auto taken = take(kv); !taken) return taken;
  }
  return {};
}

}  // namespace

std::expected<std::vector<std::string>, RemoteConfigError> parse_remote_names(std::string_view output) {
  // A remote name keeps its bytes: Git allows names that are not UTF-8.
  std::vector<std::string> names;
  while (!output.empty()) {
    const std::size_t lf = output.find('\n');
    std::string_view line = output.substr(0, lf);
    output = lf == std::string_view::npos ? std::string_view() : output.substr(lf + 1);
    while (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.find('\0') != std::string_view::npos) {
      return malformed("remote name was empty or contained NUL");
    }
    if (std::ranges::find(names, line) != names.end()) return malformed("remote name was duplicated");
    if (names.size() == kMaxRemotes) return std::unexpected(RemoteConfigError{RemoteConfigError::TooManyRemotes{}});
    names.emplace_back(line);
  }
  return names;
}

std::expected<UrlsByRemote, RemoteConfigError> parse_remote_urls(std::string_view output) {
  constexpr RecordTexts kTexts{"remote URL record did not contain a key/value separator", "remote URL was not UTF-8"};
  UrlsByRemote urls;
  auto read = for_each_record(output, kTexts, [&](const KeyValue& kv) -> std::expected<void, RemoteConfigError> {
    if (!kv.key.starts_with(kRemotePrefix)) return malformed("remote URL key had an unexpected prefix");
    const std::string_view rest = kv.key.substr(kRemotePrefix.size());
    std::string_view name;
    UrlKind kind = UrlKind::Fetch;
    if (rest.size() >= 8 && rest.ends_with(".pushurl")) {
      name = rest.substr(0, rest.size() - 8);
      kind = UrlKind::Push;
    } else if (rest.size() >= 4 && rest.ends_with(".url")) {
      name = rest.substr(0, rest.size() - 4);
    } else {
      return malformed("remote URL key had an unexpected suffix");
    }
    if (name.empty()) return malformed("remote URL key had an empty name");
    auto it = urls.find(name);
    if (it == urls.end()) it = urls.emplace(std::string(name), RemoteUrls{}).first;
    auto& list = kind == UrlKind::Push ? it->second.push : it->second.fetch;
    if (list.size() == kMaxUrlsPerKind) {
      return std::unexpected(RemoteConfigError{RemoteConfigError::TooManyUrls{kind, std::string(name)}});
    }
    list.push_back(redact_url(kv.value));
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return urls;
}

std::expected<RefspecsByRemote, RemoteConfigError> parse_fetch_refspecs(std::string_view output) {
  // A refspec names refs (the remote's name among them), kept as bytes like every ref name.
  constexpr RecordTexts kTexts{"remote fetch record did not contain a key/value separator", ""};
  constexpr std::string_view kFetchSuffix = ".fetch";
  RefspecsByRemote refspecs;
  auto read = for_each_record(output, kTexts, [&](const KeyValue& kv) -> std::expected<void, RemoteConfigError> {
    if (kv.key.size() < kRemotePrefix.size() + 1 + kFetchSuffix.size() || !kv.key.starts_with(kRemotePrefix) ||
        !kv.key.ends_with(kFetchSuffix)) {
      return malformed("remote fetch key had an unexpected form");
    }
    const std::string_view name =
        kv.key.substr(kRemotePrefix.size(), kv.key.size() - kRemotePrefix.size() - kFetchSuffix.size());
    auto it = refspecs.find(name);
    if (it == refspecs.end()) it = refspecs.emplace(std::string(name), std::vector<std::string>{}).first;
    if (it->second.size() == kMaxFetchRefspecs) {
      return std::unexpected(RemoteConfigError{RemoteConfigError::TooManyFetchRefspecs{std::string(name)}});
    }
    it->second.emplace_back(kv.value);
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return refspecs;
}

std::expected<TrackingRefs, RemoteConfigError> parse_remote_tracking_refs(std::string_view output) {
  TrackingRefs refs;
  std::size_t counted = 0;
  for (std::string_view line : split_record_lines(output)) {
    const auto fields = split_nul_fields(line);
    if (fields.size() != 3) return malformed("remote-tracking record had unexpected fields");
    if (!fields[2].empty()) continue;  // a symbolic ref such as origin/HEAD
    if (++counted > kMaxTrackingRefs) {
      return std::unexpected(RemoteConfigError{RemoteConfigError::TooManyTrackingRefs{}});
    }
    if (!platform::is_valid_utf8(fields[1])) return malformed("remote-tracking OID was not UTF-8");
    if (!is_object_id(fields[1])) return malformed("remote-tracking OID was not hexadecimal");
    refs.insert_or_assign(std::string(fields[0]), std::string(fields[1]));
  }
  return refs;
}

}  // namespace ovix::git::remote
