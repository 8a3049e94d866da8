/*
 * Checks a table of sequence errors against two exact texts each: the readable sentence from
 * display() and the form from debug_text() that names the error and its value.
 */
#include "terminal/sequence_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::terminal {
namespace {

using E = TerminalSequenceError;

TEST(TerminalSequenceError, DisplayAndDebugForms) {
  // Some sizes are just one past the limit: 257 against 256, 1048577 against 1048576. A lone \xff
  // is not valid UTF-8 and appears in both texts as EF BF BD, the replacement character. A tab
  // stays raw in display() but becomes a backslash and a t in debug_text().
  struct Case {
    E error;
    std::string display;
    std::string debug;
  } cases[] = {
      {{E::InvalidShape{"corner radii must be between 0 and 1"}},
       "invalid grid shape: corner radii must be between 0 and 1",
       "InvalidShape(\"corner radii must be between 0 and 1\")"},
      {{E::ShapeLimit{257}}, "grid shape frame has 257 records; maximum is 256", "ShapeLimit(257)"},
      {{E::PayloadLimit{70000}}, "grid shape payload is 70000 bytes; maximum is 65536", "PayloadLimit(70000)"},
      {{E::Osc7WorkingDirectory{"w/\xff"}},
       "OSC 7 working directory w/\xEF\xBF\xBD cannot be encoded as a local file URI",
       "Osc7WorkingDirectory(\"w/\xEF\xBF\xBD\")"},
      {{E::Osc7WorkingDirectoryLimit{4100}},
       "OSC 7 working-directory URI is 4100 bytes; maximum is 4096",
       "Osc7WorkingDirectoryLimit(4100)"},
      {{E::Osc9WorkingDirectory{"/a\tb"}},
       "OSC 9;9 working directory /a\tb is not an encodable absolute control-free path",
       "Osc9WorkingDirectory(\"/a\\tb\")"},
      {{E::Osc9WorkingDirectoryLimit{5000}},
       "OSC 9;9 working-directory path is 5000 bytes; maximum is 4096",
       "Osc9WorkingDirectoryLimit(5000)"},
      {{E::ClipboardLimit{1048577}}, "clipboard text is 1048577 bytes; maximum is 1048576", "ClipboardLimit(1048577)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.debug_text(), c.debug);
  }
}

}  // namespace
}  // namespace ovix::terminal
