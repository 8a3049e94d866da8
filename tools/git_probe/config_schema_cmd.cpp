// `config-parse FILE`: reads a configuration file into its typed record and prints every table
// and field (or the rendered error).
// `keys [BASE_SEQ=ACTION... --] SEQ=ACTION...`: merges one keymap table (over an optional base
// table) and prints the resulting bindings in order (or the refusal).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "config/display_text.hpp"
#include "config/key_binding.hpp"
#include "config/raw_config.hpp"
#include "platform/io_error.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

using config::quoted_value;

// Prints the results of two configuration steps, the typed parse of a file and the merging of
// keymap tables, with the text escaped line by line. For a file, the shown overloads turn optional
// fields into text, and table_line decides whether the fields of a table are printed at all. For
// keymaps, read_table fills a base and a main table, which are applied one after the other before
// the bindings are listed.
void line(const std::string& text) { std::printf("%s\n", escape(text).c_str()); }

// The three overloads keep a field that was not set apart from one that was set to an empty value:
// the first gives "absent", the second a quoted empty text or "[]".
std::string shown(const std::optional<std::string>& v) { return v ? quoted_value(*v) : "absent"; }
std::string shown(const std::optional<bool>& v) { return v ? (*v ? "true" : "false") : "absent"; }
std::string shown(const std::optional<std::vector<std::string>>& v) {
  if (!v) return "absent";
  std::string out = "[";
  for (std::size_t i = 0; i < v->size(); ++i) {
    if (i != 0) out += ", ";
    out += quoted_value((*v)[i]);
  }
  return out + "]";
}

// Prints whether the table exists and returns the same answer, so that a caller can use it as the
// condition that guards dereferencing the optional.
template <class T>
bool table_line(std::string_view name, const std::optional<T>& table) {
  line(fmt::format("{}: {}", name, table ? "present" : "absent"));
  return table.has_value();
}

void print_config(const config::RawConfig& c) {
  if (table_line("appearance", c.appearance)) {
    line("appearance.theme: " + shown(c.appearance->theme));
    line("appearance.color-mode: " + shown(c.appearance->color_mode));
    line("appearance.true-color: " + shown(c.appearance->true_color));
  }
  if (table_line("input", c.input)) {
    line("input.mouse-capture: " + shown(c.input->mouse_capture));
    line("input.seamless-pane-controls: " + shown(c.input->seamless_pane_controls));
  }
  if (table_line("preview", c.preview)) {
    line("preview.layout: " + shown(c.preview->layout));
    line("preview.scope: " + shown(c.preview->scope));
    line("preview.whitespace: " + shown(c.preview->whitespace));
    line("preview.word-wrap: " + shown(c.preview->word_wrap));
  }
  if (table_line("keymap", c.keymap)) {
    for (const auto& [sequence, action] : *c.keymap) line(fmt::format("keymap {}: {}", quoted_value(sequence), quoted_value(action)));
  }
  if (table_line("trust", c.trust)) line("trust.repositories: " + shown(c.trust->repositories));
}

// Splits the report before printing, so its line breaks remain and only the text within each line
// is escaped. The result 1 is passed on as the command's own.
int print_error(const std::string& report) {
  std::printf("error:\n");
  std::istringstream lines(report);
  for (std::string l; std::getline(lines, l);) line(l);
  return 1;
}

int run_config_parse(std::span<const std::string> args) {
  if (args.size() != 1) return usage("config-parse FILE");
  std::ifstream in(args[0], std::ios::binary);
  // errno must be read straight after the failed open, before another library call can change it.
  if (!in) return fail(platform::IoError::from_errno(errno).display());
  std::ostringstream text;
  // An empty file inserts nothing and sets the fail bit on text, but str() still returns an empty
  // string, so the parser gets empty input.
  text << in.rdbuf();
  auto parsed = config::parse_raw_config(text.str());
  if (!parsed) return print_error(parsed.error().display());
  print_config(*parsed);
  return 0;
}

// Writes the modifiers in the fixed order C-, A-, S- and then the key, so Control and Alt with x
// give "C-A-x".
std::string describe(const tui::Key& key) {
  using tui::KeyCode;
  using tui::KeyModifiers;
  std::string out;
  if (has(key.modifiers, KeyModifiers::Control)) out += "C-";
  if (has(key.modifiers, KeyModifiers::Alt)) out += "A-";
  if (has(key.modifiers, KeyModifiers::Shift)) out += "S-";
  // Indexed by the value of the key code, so the order must match KeyCode. The entries "F" and
  // "Char" only hold their places, as both codes return before the table is used.
  static constexpr const char* kNames[] = {"Backspace", "Enter", "Left",   "Right",  "Up",     "Down",
                                           "Home",      "End",   "PageUp", "PageDown", "Tab",  "BackTab",
                                           "Delete",    "Insert", "F",      "Char",   "Null", "Esc"};
  const auto code = static_cast<std::size_t>(key.code);
  if (key.code == KeyCode::Function) return out + fmt::format("F{}", key.number);
  if (key.code == KeyCode::Char) {
    // Printable ASCII above the space is shown as itself. The space and everything from 0x7f up
    // are given by number, so a space reads "U+0020" and cannot be mixed up with the blank between
    // keys.
    if (key.character > U' ' && key.character < 0x7f) return out + static_cast<char>(key.character);
    return out + fmt::format("U+{:04X}", static_cast<std::uint32_t>(key.character));
  }
  return out + (code < std::size(kNames) ? kNames[code] : fmt::format("Code{}", code));
}

// Joins every listed name of the action with '|', in list order; the text is empty when no entry
// matches.
std::string action_names(const config::KeymapAction& action) {
  std::string out;
  for (const auto& entry : config::bindable_actions()) {
    if (entry.action != action) continue;
    if (!out.empty()) out += '|';
    out += entry.name;
  }
  return out;
}

// Each argument is SEQ=ACTION; action names hold no '=', so the last one splits.
bool read_table(std::span<const std::string> args, config::RawKeymap& table) {
  for (const auto& arg : args) {
    // Splitting at the last '=' lets the sequence contain that character: "==x" splits at index 1
    // into the sequence "=" and the action "x".
    const auto eq = arg.rfind('=');
    if (eq == std::string::npos) return false;
    // A sequence given twice within one table makes the insertion fail and refuses the whole
    // command. The same sequence in both the base and the main table is fine, since they are
    // filled separately.
    if (!table.emplace(arg.substr(0, eq), arg.substr(eq + 1)).second) return false;
  }
  return true;
}

int run_keys(std::span<const std::string> args) {
  static constexpr std::string_view kUsage = "keys [BASE_SEQ=ACTION... --] SEQ=ACTION...";
  std::span<const std::string> base_args;
  auto split = std::find(args.begin(), args.end(), std::string_view("--"));
  if (split != args.end()) {
    base_args = args.first(static_cast<std::size_t>(split - args.begin()));
    // The base part is cut off first because split refers to the old range. For `a=x -- b=y` it
    // has size 1, so the remaining arguments start at index 2, behind the separator. Without a
    // separator the base table stays empty.
    args = args.subspan(base_args.size() + 1);
  }
  config::RawKeymap base_table;
  config::RawKeymap table;
  if (!read_table(base_args, base_table) || !read_table(args, table)) return usage(kUsage);
  auto base = config::apply_keymap({}, base_table);
  if (!base) return fail("base: " + base.error());
  // The second table is applied on top of the base bindings. A refusal here is printed without the
  // "base: " prefix, which tells the two steps apart.
  auto merged = config::apply_keymap(*base, table);
  if (!merged) return fail(merged.error());
  for (const auto& binding : *merged) {
    std::string keys;
    for (const auto& key : binding.keys) {
      if (!keys.empty()) keys += ' ';
      keys += describe(key);
    }
    line(fmt::format("{} keys={} action={} kind={} parameter={}", quoted_value(binding.sequence), keys,
                     action_names(binding.action), static_cast<int>(binding.action.kind), binding.action.parameter));
  }
  return 0;
}

const Registrar reg_parse{"config-parse", "config-parse FILE", &run_config_parse};
const Registrar reg_keys{"keys", "keys [BASE_SEQ=ACTION... --] SEQ=ACTION...", &run_keys};

}  // namespace
}  // namespace ovix::probe
