#pragma once

// The programs a repository's own Git configuration would have Git run while it is only being
// looked at: a `core.fsmonitor` hook (every status) and filter drivers (every comparison with
// the working tree). Until the user trusts the repository, reads run with these settings put
// back to what the user's and the system's files say, so nothing the repository names runs.
// Writes the user asks for run as configured: staging through a clean filter needs the filter.
// A status or a comparison that meets a submodule has Git run a status inside it, which reads the
// submodule's own configuration: the programs that names are held back the same way.
// A fetch, pull or push runs the transport programs the configuration names: the remote's
// upload-pack and receive-pack commands, and the command of an `ext::` URL. Until the user trusts
// the repository, synchronisations run with those put back to Git's defaults and the `ext`
// transport refused; hooks of the changes the user asks for run as configured.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/git_settings.hpp"
#include "git/repository/repository_error.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::repository {

inline constexpr std::string_view kConfigListingMalformed = "configuration listing";
inline constexpr std::string_view kSubmoduleListingMalformed = "submodule listing";

struct HeldBack {
  // One setting of the repository's files that names a program trusting lets Git run, as they
  // write it.
  struct Setting {
    std::string key;  // as Git lists it
    std::string value;
    std::string origin;  // the included file that sets it, as Git names it; empty for the repository's own file
    friend bool operator==(const Setting&, const Setting&) = default;
  };

  // What one populated submodule's own configuration names, when it names a program.
  struct Submodule {
    std::string path;                      // from the superproject's root, '/' between nested ones
    std::optional<std::string> fsmonitor;  // as HeldBack::fsmonitor, for the submodule
    std::vector<std::string> filters;      // as HeldBack::filters, for the submodule
    std::vector<Setting> settings{};       // as HeldBack::settings, for the submodule
    friend bool operator==(const Submodule&, const Submodule&) = default;
  };

  std::optional<std::string> fsmonitor;  // the hook program the repository names
  std::vector<std::string> filters;      // filter driver names, as the repository's files first name them
  // What reads set instead, for GitSettings::config. Git hands them on to the Git it runs inside
  // each submodule, so they include the submodules' (one per key: each is the user's value).
  std::vector<ConfigOverride> overrides;
  // In the order Git lists them, nested ones after their parent.
  std::vector<Submodule> submodules;
  // Every held-back setting of the repository's own files: `core.fsmonitor`, then each held-back
  // driver's commands, then the transport settings, each in the order Git lists them.
  std::vector<Setting> settings{};
  // What the runner sets instead for fetches, pulls and pushes while the repository is untrusted:
  // `protocol.ext.allow=never` when the `ext` transport is held back here or in a submodule.
  std::vector<ConfigOverride> sync_overrides;
  // The user's (else Git's own) upload-pack and receive-pack commands, keyed by the repository's
  // held-back `remote.<name>.uploadpack` and `remote.<name>.receivepack`. Git takes the first
  // value of these keys it reads, so no configuration outranks the repository's: a
  // synchronisation passes them on its command line.
  std::vector<ConfigOverride> transport_commands{};
  // Whether the index held a submodule, checked out or not, when the submodules were looked into.
  bool index_has_submodule = false;

  bool empty() const { return !fsmonitor && filters.empty() && settings.empty() && submodules.empty(); }
  // Whether a submodule's own configuration names a transport program: a synchronisation does not
  // go into the submodules.
  bool holds_submodule_transports() const;
  bool holds_filter(std::string_view name) const;

  friend bool operator==(const HeldBack&, const HeldBack&) = default;
};

// What to hold back, from the output of `config --list --show-scope --show-origin --includes -z`:
// records "scope NUL origin NUL key [LF value] NUL", in the order Git reads its files, so the last
// record of a key is the value in force. The repository's own records are every scope but
// "system" and "global" (its `.git/config`, its worktree file and everything they include); the
// first file Git names for a scope is that scope's own, any other one an included file. A key is
// held back when the value in force comes from the repository, names a program and differs from
// the user's; the override is the user's (or system's) value, else none: "false" for
// `core.fsmonitor`, empty commands and `required = false` for a filter driver, `git-upload-pack`
// and `git-receive-pack` for a remote's. A `core.fsmonitor` that Git reads as a boolean names
// Git's own monitor rather than a program and stays. The `ext` transport is held back when it
// could run and the repository allows it (`protocol.ext.allow`, else `protocol.allow`) or names
// an `ext::` URL (a remote's `url` or `pushurl`, or a `url.<base>.insteadOf` rewriting to one).
// Nothing for output that does not parse.
std::optional<HeldBack> held_back_from_listing(std::string_view listing);

// The paths of the submodules (gitlinks) in the output of `ls-files --stage -z`, each once, in
// its order; nothing for output that does not parse.
std::optional<std::vector<std::string>> gitlinks_from_listing(std::string_view listing);

// The two halves of read_held_back, so that work can start between them. The first lists the
// configuration in force at `worktree` (any folder of the working tree gives the same) and reads
// what the repository itself names. The second, given that, lists the index's submodules from the
// root and adds to `held` what each checked-out one names (nested ones too); it tells whether the
// index holds any submodule at all, checked out or not, and keeps that in `index_has_submodule`.
std::expected<HeldBack, RepositoryError> read_own_held_back(const GitSettings& settings,
                                                            const platform::CancelToken& cancel,
                                                            const std::filesystem::path& worktree);
std::expected<bool, RepositoryError> add_submodules_held_back(const GitSettings& settings,
                                                              const platform::CancelToken& cancel,
                                                              const std::filesystem::path& worktree_root,
                                                              HeldBack& held);

// Runs the listing in `worktree_root` and reads it; Malformed (kConfigListingMalformed) when it
// does not parse. Listing the configuration reads files only: it consults no hook and no filter.
// Then, with what is held back so far in force, lists the index's submodules, and in each one
// that is checked out (its `.git` exists) lists its configuration the same way and goes on into
// its own submodules. Malformed (kSubmoduleListingMalformed) for an index listing that does not
// parse.
std::expected<HeldBack, RepositoryError> read_held_back(const GitSettings& settings,
                                                        const platform::CancelToken& cancel,
                                                        const std::filesystem::path& worktree_root);

}  // namespace ovix::git::repository
