/*
 * Checks how a table of key sequences and action names becomes a list of bindings. apply_keymap()
 * takes the base bindings and a raw table and returns either the merged list, sorted by sequence
 * text, or one error message. The tests go from refused tables through accepted edge cases to
 * merging one table's result under another. The helpers for sorting, removing and searching are
 * then tested directly on hand-made lists.
 */
#include "config/key_binding.hpp"

#include <gtest/gtest.h>

namespace ovix::config {
namespace {

// For tables that should be accepted. The error is streamed only when the check fails, so error()
// is not touched on a good result; after a failure the test goes on with an empty list.
std::vector<KeyBinding> merged(const RawKeymap& table, const std::vector<KeyBinding>& base = {}) {
  auto result = apply_keymap(base, table);
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(std::vector<KeyBinding>{});
}

// Returns the spelling kept in each binding, not the parsed keys, so the tests can see both order
// and which spelling won.
std::vector<std::string> sequences(const std::vector<KeyBinding>& bindings) {
  std::vector<std::string> out;
  for (const auto& b : bindings) out.push_back(b.sequence);
  return out;
}

TEST(Keymap, Refusals) {
  // The limit counts keys, not characters: nine <up> are refused just like nine digits. Entries
  // are taken in byte order, so "<C-x><C-x>" is named before "<c-x>" ('C' is 0x43, 'c' is 0x63).
  struct Case {
    RawKeymap table;
    std::string message;
  } cases[] = {
      {{{"", "app.quit"}}, "keymap sequence \"\" is invalid"},
      {{{"<", "app.quit"}}, "keymap sequence \"<\" is invalid"},
      {{{"<c-->", "app.quit"}}, "keymap sequence \"<c-->\" is invalid"},
      {{{"<f25>", "app.quit"}}, "keymap sequence \"<f25>\" is invalid"},
      {{{"<f0>", "app.quit"}}, "keymap sequence \"<f0>\" is invalid"},
      {{{"123456789", "app.quit"}}, "keymap sequence \"123456789\" exceeds the eight-key limit"},
      {{{"<up><up><up><up><up><up><up><up><up>", "app.quit"}},
       "keymap sequence \"<up><up><up><up><up><up><up><up><up>\" exceeds the eight-key limit"},
      // The length is checked before the action name.
      {{{"123456789", "nope"}}, "keymap sequence \"123456789\" exceeds the eight-key limit"},
      {{{"x", "app.nope"}}, "keymap action \"app.nope\" is unknown for sequence \"x\""},
      {{{"x", "App.Quit"}}, "keymap action \"App.Quit\" is unknown for sequence \"x\""},
      {{{"\"\t", "no\"pe"}}, "keymap action \"no\\\"pe\" is unknown for sequence \"\\\"\\t\""},
      // The action name is checked before Esc.
      {{{"<esc>", "nope"}}, "keymap action \"nope\" is unknown for sequence \"<esc>\""},
      {{{"<esc>", "app.quit"}}, "keymap sequence \"<esc>\" cannot override or start with reserved Esc"},
      {{{"<Escape>q", "app.escape"}}, "keymap sequence \"<Escape>q\" cannot override or start with reserved Esc"},
      {{{"<esc>q", "app.quit"}}, "keymap sequence \"<esc>q\" cannot override or start with reserved Esc"},
      // "<s-a>" comes first in byte order, so "A" is the duplicate.
      {{{"A", "app.quit"}, {"<s-a>", "app.suspend"}}, "keymap sequence \"A\" duplicates another normalized sequence"},
      {{{"<esc>", "app.escape"}, {"<Esc>", "app.escape"}},
       "keymap sequence \"<esc>\" duplicates another normalized sequence"},
      {{{"g", "app.quit"}, {"gg", "app.quit"}},
       "keymap sequences \"g\" and \"gg\" are ambiguous because one is a prefix of the other"},
      {{{"<c-x>", "app.quit"}, {"<C-x><C-x>", "app.quit"}, {"a", "app.quit"}},
       "keymap sequences \"<C-x><C-x>\" and \"<c-x>\" are ambiguous because one is a prefix of the other"},
  };
  for (const auto& c : cases) {
    auto result = apply_keymap({}, c.table);
    // Stops here if the table was accepted, because error() may be read only on a failed result.
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST(Keymap, AcceptedEdges) {
  // Each entry sits just inside a rule: exactly eight keys, Esc alone bound to app.escape, Esc
  // after another key, and bare ">" and "-", which need no brackets.
  auto bindings = merged({{"12345678", "app.quit"},
                          {"<esc>", "app.escape"},
                          {"g<esc>", "app.quit"},
                          {">", "motion.down"},
                          {"-", "motion.up"},
                          {"<S-Tab>", "pane.previous"}});
  ASSERT_EQ(bindings.size(), 6u);
  // Byte order again: '-' 0x2d, '1' 0x31, '<' 0x3c, '>' 0x3e, 'g' 0x67. Among the bracketed ones
  // the capital S sorts before the small e.
  EXPECT_EQ(sequences(bindings), (std::vector<std::string>{"-", "12345678", "<S-Tab>", "<esc>", ">", "g<esc>"}));
  EXPECT_EQ(bindings[1].keys.size(), 8u);
  // Shift+Tab is stored as BackTab without a Shift modifier, while the binding keeps the spelling
  // "<S-Tab>".
  EXPECT_EQ(bindings[2].keys, (std::vector<tui::Key>{tui::key(tui::KeyCode::BackTab)}));
  EXPECT_EQ(bindings[2].action, (KeymapAction{KeymapKind::CycleRoute, 1}));
  EXPECT_EQ(bindings[3].action, (KeymapAction{KeymapKind::Escape, 0}));
}

TEST(Keymap, MergingOverBaseBindings) {
  // Plays the lower layer, over which the later tables are merged.
  const auto user = merged({{"gg", "app.quit"}, {"q", "app.suspend"}, {"<c-a>", "sync.fetch"}});
  EXPECT_EQ(sequences(user), (std::vector<std::string>{"<c-a>", "gg", "q"}));

  // An empty table leaves the base as it was.
  EXPECT_EQ(merged({}, user), user);

  // The same keys replace the base binding silently, whatever the spelling.
  auto repo = merged({{"gg", "sync.push"}, {"<C-a>", "sync.pull"}}, user);
  // "<C-a>" took the place of "<c-a>", spelling included, and "q" is carried over because the
  // table does not mention its keys.
  ASSERT_EQ(sequences(repo), (std::vector<std::string>{"<C-a>", "gg", "q"}));
  EXPECT_EQ(repo[0].action.kind, KeymapKind::Pull);
  EXPECT_EQ(repo[1].action.kind, KeymapKind::Push);
  EXPECT_EQ(repo[2].action.kind, KeymapKind::Suspend);

  // Base bindings come first in the result, so the user's binding is named first.
  auto clash = apply_keymap(user, {{"g", "app.quit"}});
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error(), "keymap sequences \"gg\" and \"g\" are ambiguous because one is a prefix of the other");
}

TEST(Keymap, ListHelpers) {
  const auto a = parse_key_sequence("a").value();
  const auto b = parse_key_sequence("b").value();
  // Texts and keys are mismatched on purpose: sorting may look only at the text, removal only at
  // the keys.
  std::vector<KeyBinding> list{{"z", a, {}}, {"é", b, {}}, {"A", a, {}}, {"gg", b, {}}, {"g", b, {}}, {"gg", a, {}}};
  sort_bindings(list);
  // Unsigned bytes, a prefix first, equal texts in their earlier order.
  EXPECT_EQ(sequences(list), (std::vector<std::string>{"A", "g", "gg", "gg", "z", "é"}));
  // Both "gg" entries compare equal, so the one with keys b, listed first, must stay first.
  EXPECT_EQ(list[2].keys, b);
  EXPECT_EQ(list[3].keys, a);

  // Drops "A", "z" and the second "gg", all of which hold keys a, and keeps the rest in order.
  remove_bindings_with_keys(list, a);
  EXPECT_EQ(sequences(list), (std::vector<std::string>{"g", "gg", "é"}));

  EXPECT_TRUE(sequence_in_list(b, {a, b}));
  // Only a whole sequence matches; "bb" starts with b but is a different sequence.
  EXPECT_FALSE(sequence_in_list(b, {a, parse_key_sequence("bb").value()}));
  EXPECT_FALSE(sequence_in_list(b, {}));
}

}  // namespace
}  // namespace ovix::config
