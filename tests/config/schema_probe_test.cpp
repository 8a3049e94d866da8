// The developer probe shows what a reviewer feeds it: a parsed file or its report, and merged
// bindings or the refusal.
#include <gtest/gtest.h>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::config {
namespace {

// Runs the built probe and returns what it printed with its exit code. The tool's path has to go
// in front because `capture` takes the whole command line, program first; `args` is taken by value
// so that this insertion stays local.
test::Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), test::tool("ovix-git-probe").string());
  return test::capture(args);
}

TEST(SchemaProbe, ConfigParse) {
  test::TempDir dir;
  dir.write("bad.toml", "# mine\nmouse = true\n\neditor = \"vi\"\n");
  auto bad = probe({"config-parse", (dir / "bad.toml").string()});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out,
            "error:\n"
            "line 4, column 1:\n"
            "  editor = \"vi\"\n"
            "  ^^^^^^\n"
            "unknown field `editor`, expected one of `appearance`, `input`, `preview`, `keymap`, `trust`\n");

  // An empty `[trust]` header still counts as present, while the field inside it is reported
  // absent. The two levels are told apart throughout the report.
  dir.write("good.toml", "[keymap]\n\"<c-a>\" = \"app.quit\"\n[trust]\n[input]\nmouse-capture = false\n");
  auto good = probe({"config-parse", (dir / "good.toml").string()});
  EXPECT_EQ(good.exit_code, 0) << good.out;
  EXPECT_EQ(good.out,
            "appearance: absent\n"
            "input: present\n"
            "input.mouse-capture: false\n"
            "input.seamless-pane-controls: absent\n"
            "preview: absent\n"
            "keymap: present\n"
            "keymap \"<c-a>\": \"app.quit\"\n"
            "trust: present\n"
            "trust.repositories: absent\n");

  auto missing = probe({"config-parse", (dir / "missing.toml").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "error: No such file or directory (os error 2)\n");
}

TEST(SchemaProbe, Keys) {
  // The lines come out sorted by the key as written, not in argument order: `<` sorts before `=`,
  // then `g`, then `x`. An upper-case letter under Ctrl gains Shift, the zero in `f012` drops out,
  // and `==app.escape` binds the `=` key itself.
  auto ok = probe({"keys", "x=app.quit", "<C-A>=pane.next", "<f012>=sync.push", "gg=motion.top", "==app.escape"});
  EXPECT_EQ(ok.exit_code, 0) << ok.out;
  EXPECT_EQ(ok.out,
            "\"<C-A>\" keys=C-S-a action=pane.next|route.next kind=1 parameter=0\n"
            "\"<f012>\" keys=F12 action=sync.push kind=16 parameter=0\n"
            "\"=\" keys== action=app.escape kind=30 parameter=0\n"
            "\"gg\" keys=g g action=motion.top kind=0 parameter=4\n"
            "\"x\" keys=x action=app.quit kind=31 parameter=0\n");

  // Bindings after `--` are merged over those before it: `gg` takes the later action and `q` is
  // carried over.
  auto replaced = probe({"keys", "gg=app.quit", "q=app.quit", "--", "gg=app.suspend"});
  EXPECT_EQ(replaced.out,
            "\"gg\" keys=g g action=app.suspend kind=32 parameter=0\n"
            "\"q\" keys=q action=app.quit kind=31 parameter=0\n");

  // `g` would complete before `gg` could be typed, so the merge is refused even though the two
  // stand on different sides of `--`.
  auto refused = probe({"keys", "gg=app.quit", "--", "g=app.quit"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "error: keymap sequences \"gg\" and \"g\" are ambiguous because one is a prefix of the other\n");
}

}  // namespace
}  // namespace ovix::config
