#pragma once

// Readers of the four outputs the remote listing asks Git for: the remote names, the URL and
// fetch refspec configuration records, and the remote-tracking refs. Bytes in, a value or the
// first malformed record or exceeded limit out; nothing partial.

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "git/remote/remote_config_error.hpp"

namespace ovix::git::remote {

// The URLs configured under one remote name, redacted, in configuration order.
struct RemoteUrls {
  std::vector<std::string> fetch;
  std::vector<std::string> push;

  friend bool operator==(const RemoteUrls&, const RemoteUrls&) = default;
};

using UrlsByRemote = std::map<std::string, RemoteUrls, std::less<>>;
using RefspecsByRemote = std::map<std::string, std::vector<std::string>, std::less<>>;
// Remote-tracking ref name -> object id, in byte order of the name.
using TrackingRefs = std::map<std::string, std::string, std::less<>>;

// `remote`: one name per line, in Git's order. At most kMaxRemotes, none repeated.
std::expected<std::vector<std::string>, RemoteConfigError> parse_remote_names(std::string_view output);

// `config --null --get-regexp` of remote URL keys: NUL-ended "key LF value" records. Every value is
// redacted before it is kept. Names `remote` did not print are counted against the limit too.
std::expected<UrlsByRemote, RemoteConfigError> parse_remote_urls(std::string_view output);

// The same record form for fetch refspecs, kept as written.
std::expected<RefspecsByRemote, RemoteConfigError> parse_fetch_refspecs(std::string_view output);

// `for-each-ref` lines of ref NUL object id NUL symbolic-ref target. Symbolic refs (origin/HEAD)
// are skipped and not counted against kMaxTrackingRefs.
std::expected<TrackingRefs, RemoteConfigError> parse_remote_tracking_refs(std::string_view output);

}  // namespace ovix::git::remote
