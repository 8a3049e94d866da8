#pragma once

// Parsed patches as plain lines, so a test writes the whole expected record out by hand and a
// failure shows the difference line by line. Ids are left out (tests of ids compare them
// directly); the header and patch bytes are checked by the tests that need them.

#include <string>

#include "git/diff/patch_parser.hpp"

namespace ovix::test {

// "file <Status> old=<path>|- new=<path>|- ids=<old>..<new> modes=<old>,<new> sim=<n>|- special=<S>"
// then per hunk "hunk -a,b +c,d ws=0|1 |header|" and per line "  <ctx|add|del|eol> <old>|- <new>|-
// <lf|crlf|none>[ <side>] |text|" (bytes outside printable ASCII as \xHH), and "dropped" when
// files were dropped.
std::string patch_text(const git::diff::ParsedPatch& patch);

}  // namespace ovix::test
