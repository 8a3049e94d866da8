/*
 * Lays a repository's own configuration file over the settings already in a ConfigState and
 * records what became of it. apply_repository_config resolves the repository path, opens the file
 * once, reads it through read_repository_file and only then consults the trust list. An untrusted
 * file is thus read and checked too, so the state can tell what it holds or why it would fail, but
 * its settings are dropped. The settings are replaced at a single point, after both the trust
 * check and the reading have succeeded.
 */
#include "config/repository_config.hpp"

#include <stdlib.h>

#include <cerrno>
#include <memory>

#include "config/config_file.hpp"
#include "config/display_text.hpp"
#include "config/raw_config.hpp"
#include "config/resolve.hpp"
#include "config/user_config.hpp"
#include "platform/file_read.hpp"
#include "platform/utf8.hpp"

namespace ovix::config {

namespace {

// Added by the callers and not by read_repository_file, because the untrusted outcome stores the
// bare reason.
constexpr std::string_view kIgnored = "; source was ignored";

ConfigState rejected(ConfigState state, std::filesystem::path repository, std::filesystem::path file,
                     std::string message) {
  // The diagnostic copies `file` first; the next statement moves it into the state, so the two
  // cannot change places.
  insert_diagnostic_first(state.diagnostics,
                          {DiagnosticSource::repository(file), std::move(message), DiagnosticSeverity::Error});
  state.repository_config = RepositoryConfigRejected{std::move(repository), std::move(file)};
  return state;
}

struct RepositoryFile {
  RawConfig raw;       // as written
  Settings settings;   // `base` with the file applied
};

// Reads the opened file as the user's file is read (regular files only, no more than its limit)
// and resolves it over `base`; else the reason, without the caller's suffix.
std::expected<RepositoryFile, std::string> read_repository_file(const platform::NoFollowFile& opened,
                                                                const Settings& base, theme::ColorDepth detected) {
  // A placeholder error that both branches below replace.
  std::expected<std::string, TextReadError> text = std::unexpected(TextReadError{});
  if (opened.outcome == platform::NoFollowOutcome::Unopened) {
    text = std::unexpected(TextReadError{false, opened.error.display()});
  } else {
    text = read_config_fd(opened.fd.get());
  }
  if (!text) return std::unexpected("could not read file: " + text.error().text);
  auto raw = parse_raw_config(*text);
  if (!raw) return std::unexpected("could not parse TOML: " + raw.error().display());
  // The Repository origin makes resolve refuse a `trust` table, so a repository cannot put itself
  // on the trust list.
  auto resolved = resolve(base, *raw, detected, ConfigOrigin::Repository);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return RepositoryFile{std::move(*raw), std::move(resolved->settings)};
}

}  // namespace

std::expected<std::filesystem::path, std::string> canonical_repository_path(const std::filesystem::path& repository) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free. A path that does not exist fails here.
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(repository.c_str(), nullptr), &::free);
  if (!resolved) {
    return std::unexpected("could not resolve exact canonical repository path: " +
                           platform::IoError::from_errno(errno).display());
  }
  return std::filesystem::path(resolved.get());
}

// The whole path must match: trusting `/work/a` does not cover `/work/a/sub`, and an entry
// `/work/a/` does not match `/work/a`.
bool is_trusted(const TrustedRepositories& trusted, const std::filesystem::path& canonical) {
  return platform::is_valid_utf8(canonical.native()) && trusted.contains(canonical.native());
}

TrustedRepositories read_trust_list(const std::optional<std::filesystem::path>& user_path) {
  // The depth only shapes colours, which are dropped here.
  return load_user_config(user_path, theme::ColorDepth::TrueColor).trusted;
}

ConfigState apply_repository_config(ConfigState state, TrustedRepositories trusted,
                                    const std::filesystem::path& repository, theme::ColorDepth detected) {
  auto canonical = canonical_repository_path(repository);
  if (!canonical) {
    // There is no canonical path yet, so the diagnostic names the repository as it was given, and
    // `repository_config` keeps the value it came with.
    insert_diagnostic_first(state.diagnostics, {DiagnosticSource::repository(repository), std::move(canonical.error()),
                                                DiagnosticSeverity::Error});
    return state;
  }
  const std::filesystem::path file = *canonical / kRepositoryFileName;

  // One open, never following a link and never waiting on a FIFO; whatever is read later comes
  // from this descriptor, so the file cannot be swapped after it was checked.
  auto opened = platform::open_regular_nofollow(file);
  switch (opened.outcome) {
    case platform::NoFollowOutcome::Missing:
      // Having no file is the ordinary case and adds no diagnostic.
      state.repository_config = RepositoryConfigNone{};
      return state;
    case platform::NoFollowOutcome::Uninspectable:
      return rejected(std::move(state), *canonical, file,
                      "could not inspect file: " + opened.error.display() + std::string(kIgnored));
    case platform::NoFollowOutcome::NotRegular:
      return rejected(std::move(state), *canonical, file, "must be a regular non-symlink file" + std::string(kIgnored));
    case platform::NoFollowOutcome::Regular:
    // Goes on like a regular file: read_repository_file turns it into a "could not read file"
    // reason. An untrusted repository then gets the warning about trust, and only a trusted one
    // the error.
    case platform::NoFollowOutcome::Unopened:
      break;
  }

  // resolve works on a copy of these settings, so nothing changes in the state if the result is
  // not used.
  auto contents = read_repository_file(opened, state.settings, detected);
  const bool utf8_path = platform::is_valid_utf8(canonical->native());
  // A path that is not UTF-8 can never match in is_trusted, so for it this is false whatever the
  // state of the user file.
  const bool trust_possible = utf8_path && state.user_path.has_value() &&
                              (state.user_status == UserConfigStatus::Loaded ||
                               state.user_status == UserConfigStatus::Missing);
  if (!is_trusted(trusted, *canonical)) {
    insert_diagnostic_first(state.diagnostics,
                            {DiagnosticSource::repository(file),
                             "source was ignored because exact canonical repository " + display_path(*canonical) +
                                 " is not allowlisted",
                             DiagnosticSeverity::Warning});
    std::expected<RawConfig, std::string> would_apply = std::unexpected(std::string());
    // Only the record as written is kept, not the settings resolved from it; a failed read passes
    // on its reason instead.
    if (contents) {
      would_apply = std::move(contents->raw);
    } else {
      would_apply = std::unexpected(std::move(contents.error()));
    }
    state.repository_config = RepositoryConfigUntrusted{*canonical, file, trust_possible, std::move(would_apply)};
    return state;
  }
  if (!contents) {
    return rejected(std::move(state), *canonical, file, std::move(contents.error()) + std::string(kIgnored));
  }
  // A full replacement loses nothing, since these settings were built from the user's own.
  state.settings = std::move(contents->settings);
  state.repository_config = RepositoryConfigApplied{*canonical, file};
  return state;
}

}  // namespace ovix::config
