#pragma once

// How a name Git keeps as bytes is shown: a branch, tag, remote or upstream name. Git allows such
// names to hold bytes that are not UTF-8 (a Latin-1 branch name), so they are carried as the bytes
// Git printed, given back to Git unchanged, and turned into text only here.

#include <string>
#include <string_view>

namespace ovix::git {

// The name unchanged when it is UTF-8 and holds no backslash; otherwise platform::escaped_text
// (each byte that is not UTF-8 as \xhh, a backslash doubled, every character outside printable
// ASCII as \u{hex}). A name that holds the characters of an escape (a remote literally named
// r\xe9, which Git accepts) is therefore never shown like one holding the byte.
std::string shown_ref_name(std::string_view bytes);

}  // namespace ovix::git
