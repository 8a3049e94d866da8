#pragma once

// The quoted form of an untrusted text inside a message, so that no control character, bidi
// override or stray combining mark from a file, Git or a remote reaches the screen raw.
//
// Text from files, Git, remotes and the user is escaped by one of the policies below, chosen by
// where it goes. Each keeps its output on one line and lets no terminal sequence through; they
// differ in what stays readable and in whether every byte can be read back.
//
//   Policy        Function                         Where                    Shape
//   ------------  -------------------------------  -----------------------  ---------------------------
//   message       platform::quoted_text            a name or Git's text     in double quotes; printing
//                                                  inside a status or       Unicode kept; the rest
//                                                  error message            \u{hex}; bad bytes U+FFFD
//   dialog        ui::escape_dialog_text           dialog lines             printable ASCII only; the
//                 (platform::escaped_text after    (ui/dialog_text.hpp)     rest \u{hex}; bad bytes
//                 platform::lossy_utf8)                                     \u{fffd}
//                 platform::escaped_text           paths in dialogs         the same, bad bytes \xhh
//   log           platform::log's value escaping   log fields               printing Unicode kept;
//                 (append_escaped in log.cpp)      (platform/log.hpp)       controls and bad bytes
//                                                                           \xhh, C1 and line
//                                                                           separators \uXXXX; quoted
//                                                                           when empty or holding a
//                                                                           blank
//   probe         app::syntax::quote_text          the action notation      in double quotes; printing
//                 (tools/app_script)               of probes and tests      Unicode kept; controls, C1,
//                                                                           line separators and bad
//                                                                           bytes \xNN byte by byte
//                 probe_text::escape               a probe's output line    printable ASCII only; every
//                 (tools/probe_text)                                        other byte \xHH
//   terminal      tui::sanitize and the grapheme   every cell drawn         a control or a bad byte
//   cell          symbols (tui/text.hpp)           (tui::Buffer refuses     becomes U+FFFD, a tab one
//                                                  anything else)           blank; a character drawn as
//                                                                           nothing or at an unknown
//                                                                           width (zero-width, direction
//                                                                           and other format characters,
//                                                                           separators, unassigned, a
//                                                                           mark without base) \u{hex}
//
// Every text on the screen ends in the terminal cell policy, whichever came before: a name kept as
// it is by `shown_bytes` or `quoted_text` still shows its zero width space or direction mark as
// \u{hex}, and two names that differ only in one never look alike. Text for one row goes through
// tui::one_line first, where U+2028 and U+2029 are line breaks like LF; the dialogs' lines of Git's
// error text break there too.
//
// Two rows are really one: dialog text and dialog paths are both `escaped_text`, and differ only in
// whether a byte that is not UTF-8 was replaced first. `shown_bytes` joins two rows: a name Git
// keeps as bytes goes to the cells as it is when it is UTF-8, and as the dialogs' `escaped_text`
// when not. The log and the probe notation look alike but stay apart: the log writes \r and
// \u0085 where the notation writes \x0d and \xc2\x85, and quotes only values holding a blank;
// scripts written in the notation are read back by its parser, and log lines keep the form their
// readers already match.

#include <string>
#include <string_view>

namespace ovix::platform {

// In double quotes; `"` and `\` get a backslash; tab, carriage return, line feed and NUL are \t,
// \r, \n and \0; every other character that does not print is \u{hex} (lower-case hexadecimal);
// everything else, the single quote included, stays. Not printing here: control, format,
// unassigned and surrogate code points, line and paragraph separators, and a combining mark in
// first place (it would sit on the opening quote). A byte that is not UTF-8 shows as U+FFFD.
std::string quoted_text(std::string_view text);

// Every character outside printable ASCII made visible: \t, \r and \n; a backslash before \, '
// and "; \u{hex} (lower-case hexadecimal) for every other character outside 0x20-0x7E; \xhh for
// each byte that is not UTF-8. Printable ASCII stays.
std::string escaped_text(std::string_view bytes);

// The bytes unchanged when they are UTF-8, else `escaped_text`: a name Git keeps as bytes (a file
// name, an author written in an older encoding) is shown whole, and two such names never look
// alike.
std::string shown_bytes(std::string_view bytes);

}  // namespace ovix::platform
