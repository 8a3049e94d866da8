#pragma once

// Removing credentials from remote URLs and from Git's own words. Every remote URL that is kept or
// shown, and every Git diagnostic that is kept or shown, passes through one of these first; the
// unredacted form is never stored.

#include <string>
#include <string_view>

namespace ovix::git::remote {

// `url` without its user information, query and fragment: "https://u:p@host:8443/r.git?tok=1#f"
// gives "https://host:8443/r.git". Text without "://" (an scp-like address, a local path) comes
// back unchanged. The user information is everything of the authority up to its last "@"; the
// authority ends at the first "/" or at the query.
std::string redact_url(std::string_view url);

// A copy of `text` with every URL-like run replaced by its redact_url form. A run starts at a
// scheme of ASCII letters, digits, "+", "-" and "." that begins with a letter, followed by "://",
// and ends at white space, a control byte, one of `"<>[]\`{}`, or an apostrophe or parenthesis
// met after the authority's "@" or after the authority (before the "@" they may belong to a
// password).
std::string redact_credentials(std::string_view text);

}  // namespace ovix::git::remote
