/*
 * Records a repository as trusted in the user's configuration and returns the state that follows
 * from it. The user file is loaded first, so that every refusal can still return a usable state
 * with its reason in front. Only after the path and the file's status pass the checks is the text
 * edited and written under the caller's lock guard, and then the user file is loaded a second
 * time.
 */
#include "config/trust.hpp"

#include "config/document.hpp"
#include "config/repository_config.hpp"
#include "config/table_edit.hpp"
#include "config/user_config.hpp"
#include "platform/utf8.hpp"

namespace ovix::config {

namespace {

// Adds the path to the trust list of the file at `user_path` (once), keeping every other byte of
// the file, and writes it back.
std::expected<void, std::string> add_trusted(const ConfigWriterLock::Guard& held, const std::filesystem::path& user_path,
                                             const std::filesystem::path& canonical) {
  const auto text = read_document_text(user_path);
  if (!text) return std::unexpected(text.error().text);
  // The parsed document is dropped, since the edit below works on the text itself; parsing here
  // only reports a syntax error before anything is changed.
  if (auto document = document_of(*text); !document) return std::unexpected(std::move(document.error().text));
  // The path's bytes go into a TOML string, and toml_basic_string copies bytes from 0x80 up
  // unchanged, so other encodings must be refused first.
  if (!platform::is_valid_utf8(canonical.native())) {
    return std::unexpected("canonical repository path is not valid UTF-8");
  }
  // With an empty text and the path /srv/app this yields a [trust] section whose repositories
  // array holds "/srv/app" on its own line.
  auto edited = add_string_to_array(*text, "trust", "repositories", canonical.native());
  if (!edited) return std::unexpected(std::move(edited.error()));
  // Written also when nothing was added, so a request always ends with a fresh write.
  auto written = write_text_atomically(held, user_path, *edited);
  if (!written) return std::unexpected(std::move(written.error().text));
  return {};
}

ConfigState with_front(ConfigState state, ConfigDiagnostic diagnostic) {
  insert_diagnostic_first(state.diagnostics, std::move(diagnostic));
  return state;
}

}  // namespace

ConfigState persist_repository_trust(const ConfigWriterLock::Guard& held,
                                     const std::optional<std::filesystem::path>& user_path, theme::ColorDepth detected,
                                     const std::filesystem::path& repository) {
  auto fresh = load_user_config(user_path, detected);
  auto canonical = canonical_repository_path(repository);
  // Without a canonical path there is nothing to match against the trust list, so the repository
  // file is not considered here.
  if (!canonical) {
    return with_front(std::move(fresh.state),
                      {DiagnosticSource::repository(repository), std::move(canonical.error()), DiagnosticSeverity::Error});
  }
  // Moves out of `fresh`, so it may run at most once; each branch calling it returns at once.
  const auto considered = [&] {
    return apply_repository_config(std::move(fresh.state), std::move(fresh.trusted), *canonical, detected);
  };
  if (!user_path) {
    return with_front(considered(), {DiagnosticSource::user_path(),
                                     "no writable platform user-config path is available; trust was not persisted",
                                     DiagnosticSeverity::Error});
  }
  // Missing and Loaded both go on to the write; the other two statuses stop here, so a file that
  // could not be understood is not edited.
  const auto status = fresh.state.user_status;
  if (status == UserConfigStatus::Invalid || status == UserConfigStatus::Unavailable) {
    return with_front(considered(), {DiagnosticSource::user(*user_path),
                                     "trust was not persisted because the existing user config is unreadable or invalid",
                                     DiagnosticSeverity::Error});
  }
  if (auto added = add_trusted(held, *user_path, *canonical); !added) {
    return with_front(considered(), {DiagnosticSource::user(*user_path),
                                     "could not atomically persist repository trust: " + added.error(),
                                     DiagnosticSeverity::Error});
  }
  // `fresh` predates the edit and its trust list lacks a newly added path, so both state and list
  // are taken from the file again.
  auto reloaded = load_user_config(user_path, detected);
  return apply_repository_config(std::move(reloaded.state), std::move(reloaded.trusted), *canonical, detected);
}

}  // namespace ovix::config
