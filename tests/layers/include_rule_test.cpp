// The include rule of ARCHITECTURE.md ("What may include what"), read from the document itself so
// that the table and the check cannot drift apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace ovix {
namespace {

namespace fs = std::filesystem;

// Folder (or `main.cpp`) -> what it may include: `x/` for a folder, `x/y.hpp` for one file.
using IncludeRules = std::map<std::string, std::set<std::string>, std::less<>>;

// A file that cannot be opened gives an empty string, not an error. For the architecture document
// that means no rules at all, which the ASSERT in the first test catches.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The table rows under the "What may include what" heading, up to the next heading.
IncludeRules parse_rules(std::string_view markdown) {
  IncludeRules rules;
  const std::size_t start = markdown.find("## What may include what");
  if (start == std::string_view::npos) return rules;
  // The space after the two hashes matters: a "###" subheading does not end the section, while the
  // next heading of the same level does.
  const std::size_t end = markdown.find("\n## ", start + 1);
  const std::string section(markdown.substr(start, end == std::string_view::npos ? end : end - start));
  // Matches rows whose first cell is a single name in backticks, so the header and the dashed line
  // below it are skipped.
  static const std::regex row(R"(^\| `([^`]+)` \|(.*)\|$)");
  static const std::regex item("`([^`]+)`");
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    std::string folder = m[1].str();
    // The key loses its slash to compare equal to the first part of a path, while the allowed
    // items keep theirs to tell a folder from a single file.
    if (folder.ends_with('/')) folder.pop_back();
    // Creates the row even if no item follows. "nothing else" thus becomes an empty set, which
    // differs from a folder without a row.
    auto& allowed = rules[folder];
    // Kept as a named string because the regex iterator refers into it for the whole loop.
    const std::string cells = m[2].str();
    for (std::sregex_iterator it(cells.begin(), cells.end(), item), done; it != done; ++it)
      allowed.insert((*it)[1].str());
  }
  return rules;
}

// A target passes if it is in the includer's own folder, in a folder allowed as a whole, or is
// itself a listed file. With `platform/log.hpp` listed, `platform/io_error.hpp` is refused. A bare
// name without a slash is refused even beside the includer, so paths are written from the source
// root.
bool allows(const std::set<std::string>& allowed, const std::string& own, const std::string& target) {
  const std::size_t slash = target.find('/');
  if (slash == std::string::npos) return false;
  const std::string top = target.substr(0, slash);
  return top == own || allowed.contains(top + "/") || allowed.contains(target);
}

// One line per offending include ("tasks/a.cpp: shell/b.hpp"), one per folder without a row.
std::vector<std::string> violations(const fs::path& src, const IncludeRules& rules) {
  std::vector<std::string> out;
  // Looks at the top level alone, for folders and sources that the table forgot. Other files
  // there, such as build scripts, need no row.
  for (const auto& entry : fs::directory_iterator(src)) {
    const std::string name = entry.path().filename().string();
    if (!rules.contains(name) && (entry.is_directory() || name.ends_with(".cpp") || name.ends_with(".hpp")))
      out.push_back(name + ": no row in the table");
  }
  // Takes quoted includes, with spaces allowed around the hash; angle brackets are outside the
  // rule.
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    // For a file directly under src there is no slash, and substr up to npos keeps the whole name,
    // which is how main.cpp finds its own row.
    const std::string own = rel.substr(0, rel.find('/'));
    const auto rule = rules.find(own);
    // A folder without a row was reported above, so its includes are not listed one by one as
    // well.
    if (rule == rules.end()) continue;
    std::istringstream lines(read_file(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, include) && !allows(rule->second, own, m[1].str()))
        out.push_back(rel + ": " + m[1].str());
    }
  }
  // Directory iteration has no fixed order; sorting keeps the result comparable.
  std::ranges::sort(out);
  return out;
}

// Turns the list into one string, so that a failed comparison with "" prints the offending
// includes themselves.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(IncludeRule, SourceTreeKeepsTheDocumentedTable) {
  const fs::path root(OVIX_SOURCE_DIR);
  const IncludeRules rules = parse_rules(read_file(root / "ARCHITECTURE.md"));
  // ASSERT rather than EXPECT: without a parsed table the checks below would bury the real cause
  // under a report for each folder.
  ASSERT_TRUE(rules.contains("platform")) << "the table of ARCHITECTURE.md did not parse";
  ASSERT_TRUE(rules.contains("main.cpp"));
  EXPECT_EQ(joined(violations(root / "src", rules)), "");
  // The arrows the design depends on, whatever the table says later.
  EXPECT_FALSE(allows(rules.at("tasks"), "tasks", "shell/x.hpp"));
  // A row for tools itself would fail here too, since a folder may include its own files.
  for (const auto& [folder, allowed] : rules) EXPECT_FALSE(allows(allowed, folder, "tools/x.hpp")) << folder;
}

TEST(IncludeRule, FindsEveryKindOfOffence) {
  // The last row stands under another heading and must be left out, which leaves four rules and
  // makes shell a folder without a row.
  constexpr std::string_view kTable =
      "# A\n\n## What may include what\n\n| Folder | May include |\n|---|---|\n"
      "| `platform/` | nothing else |\n| `theme/` | `platform/log.hpp` |\n| `tasks/` | `platform/` |\n"
      "| `main.cpp` | `tasks/` |\n\n## Next\n\n| `shell/` | `tasks/` |\n";
  const IncludeRules rules = parse_rules(kTable);
  ASSERT_EQ(rules.size(), 4u) << "a row after the section must not count";

  struct Case {
    std::string_view file;
    std::string_view text;
    std::string_view expected;  // "" when allowed
  };
  // Includes are compared as text, so the headers named here need not exist. The nested platform
  // file is judged by its first folder, and the empty shell file is reported for its lack of a
  // row.
  const std::vector<Case> cases = {
      {"tasks/job.cpp", "#include \"tasks/job.hpp\"\n#include \"platform/log.hpp\"\n#include <vector>\n", ""},
      {"tasks/up.cpp", "#include \"shell/fault_hook.hpp\"\n", "tasks/up.cpp: shell/fault_hook.hpp"},
      {"tasks/tool.cpp", "  #  include \"app_script/x.hpp\"\n", "tasks/tool.cpp: app_script/x.hpp"},
      {"tasks/bare.cpp", "#include \"job.hpp\"\n", "tasks/bare.cpp: job.hpp"},
      {"theme/one.cpp", "#include \"platform/log.hpp\"\n", ""},
      {"theme/other.cpp", "#include \"platform/io_error.hpp\"\n", "theme/other.cpp: platform/io_error.hpp"},
      {"platform/deep/a.hpp", "#include \"tasks/job.hpp\"\n", "platform/deep/a.hpp: tasks/job.hpp"},
      {"main.cpp", "#include \"tasks/job.hpp\"\n", ""},
      {"shell/run.cpp", "", "shell: no row in the table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new directory per case, so that src holds one file and a report cannot come from an
    // earlier case.
    test::TempDir dir;
    dir.write(std::string("src/") + std::string(c.file), c.text);
    // joined() ends each line with a newline, so a non-empty expectation needs one too.
    const std::string expected = c.expected.empty() ? "" : std::string(c.expected) + "\n";
    EXPECT_EQ(joined(violations(dir / "src", rules)), expected);
  }
}

}  // namespace
}  // namespace ovix
