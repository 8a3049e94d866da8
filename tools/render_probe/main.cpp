// `ovix-render-probe PATH [--size WxH] [--first] [--script FILE] [--hits] [--at X,Y]... [--styles]
// [--bytes] [--cursor] [--overlay NAME[:ARG]...]...`: builds and loads the application record for
// PATH as `ovix-app-probe --preload` does (with --first, only as far as start-up's resize: the
// first frame), runs the script's lines against it (their output to standard error), puts the
// sample overlays asked for into it, and draws one frame. Standard output holds the frame's rows
// as a terminal shows them, then what the options ask for.
#include <signal.h>

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/palette_command.hpp"
#include "app_script/action_words.hpp"
#include "app_script/app_script.hpp"
#include "platform/fatal_signals.hpp"
#include "probe_text/escape.hpp"
#include "probe_text/style_text.hpp"
#include "sample_overlay.hpp"
#include "terminal/color_support.hpp"
#include "tui/memory_backend.hpp"
#include "tui/terminal.hpp"
#include "ui/frame.hpp"
#include "ui/hit_map.hpp"

namespace {

using namespace ovix;
using probe_text::modifier_text;
using ui::HitTarget;

constexpr std::string_view kUsage =
    "usage: ovix-render-probe PATH [--size WxH] [--first] [--script FILE] [--hits] [--at X,Y]... [--styles] "
    "[--bytes] [--cursor] [--overlay NAME[:ARG]...]...\n";

// Holds a cell for `--at`, and also carries the two numbers of `--size`, with x as the width and y
// as the height.
struct Point {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
};

// The command line after parsing, with the defaults for what was not given. `at` and `overlays`
// collect repeated options in the order given; a repeated `--size` or `--script` replaces the
// earlier one.
struct Options {
  std::filesystem::path path;
  std::uint16_t width = 80;
  std::uint16_t height = 24;
  bool first = false;
  std::optional<std::string> script;
  bool hits = false;
  std::vector<Point> at;
  bool styles = false;
  bool bytes = false;
  bool cursor = false;
  bool help = false;
  std::vector<std::string> overlays;
};

// Accepts only a plain decimal number from 0 to 65535 that fills the whole text. "", "-1", "+5",
// "12a" and "65536" all give nullopt.
std::optional<std::uint16_t> number(std::string_view text) {
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "AxB" with separator `sep`.
std::optional<Point> pair(std::string_view text, char sep) {
  // Splits at the first separator only. "80x24" gives 80 and 24, while "80x24x2" fails because
  // "24x2" is not a number.
  const auto at = text.find(sep);
  if (at == std::string_view::npos) return std::nullopt;
  const auto a = number(text.substr(0, at));
  const auto b = number(text.substr(at + 1));
  if (!a || !b) return std::nullopt;
  return Point{*a, *b};
}

// Returns nullopt for anything it cannot accept, which `main` answers with the usage text and exit
// status 2.
std::optional<Options> read_options(const std::vector<std::string_view>& args) {
  Options out;
  bool have_path = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool takes_value = arg == "--size" || arg == "--script" || arg == "--at" || arg == "--overlay";
    // Checked once here, so the `++i` in the branches below cannot run past the end. The value is
    // taken as it stands, even if it begins with "--".
    if (takes_value && i + 1 == args.size()) return std::nullopt;
    if (arg == "--size") {
      const auto size = pair(args[++i], 'x');
      if (!size) return std::nullopt;
      out.width = size->x;
      out.height = size->y;
    } else if (arg == "--script") {
      out.script = std::string(args[++i]);
    } else if (arg == "--at") {
      const auto point = pair(args[++i], ',');
      if (!point) return std::nullopt;
      out.at.push_back(*point);
    } else if (arg == "--overlay") {
      out.overlays.emplace_back(args[++i]);
    } else if (arg == "--help") {
      // Returns at once, so help needs no PATH and the arguments after it are not looked at.
      out.help = true;
      return out;
    } else if (arg == "--first") {
      out.first = true;
    } else if (arg == "--hits") {
      out.hits = true;
    } else if (arg == "--styles") {
      out.styles = true;
    } else if (arg == "--bytes") {
      out.bytes = true;
    } else if (arg == "--cursor") {
      out.cursor = true;
    } else if (!arg.starts_with("--") && !have_path) {
      out.path = std::string(arg);
      have_path = true;
    } else {
      // Reached by an unknown option and also by a second path, since only the first one is taken.
      return std::nullopt;
    }
  }
  if (!have_path) return std::nullopt;
  return out;
}

// The word table is indexed by the enum's numeric value, so its order must follow `app::Pane`. The
// row kind and context tab lookups below depend on their enums in the same way.
std::string_view pane_word(app::Pane pane) { return app::words::kPane[static_cast<std::size_t>(pane)]; }

// Escaping leaves spaces in the path alone, so the words cannot simply be counted: the kind is the
// first one and the file value the last.
std::string file_row(const ui::FileRowKey& file) {
  return fmt::format("{} {} {}", app::words::kRowKind[static_cast<std::size_t>(file.row.kind)],
                     probe_text::escape(file.row.path.native()), file.file_value);
}

std::string stash_text(const git::stash::StashKey& key) {
  return fmt::format("{} {}", probe_text::escape(key.id), key.ordinal);
}

std::string rect_text(const tui::Rect& r) { return fmt::format("{},{},{},{}", r.x, r.y, r.width, r.height); }

// Gives the part of a hit line that depends on the target's kind. Each case takes the variant
// alternative that belongs to that kind, and `std::get` throws if the two ever disagree. Kinds
// with nothing to add return an empty string, and the caller then leaves out the separating space.
// Names and paths from the repository go through `escape`; words from the program's own tables do
// not.
std::string payload(const ui::HitEntry& entry) {
  using T = HitTarget;
  const auto& v = entry.target.value;
  const auto e = [](std::string_view text) { return probe_text::escape(text); };
  switch (entry.target.kind()) {
    case T::Kind::Pane: return std::string(pane_word(std::get<T::PaneArea>(v).pane));
    case T::Kind::Tab: return std::string(pane_word(std::get<T::Tab>(v).pane));
    case T::Kind::Button: return std::string(ui::button_name(std::get<T::Button>(v).id));
    case T::Kind::Change: {
      const auto& row = std::get<T::Change>(v).row;
      return fmt::format("{} {}", app::words::kRowKind[static_cast<std::size_t>(row.kind)], e(row.path.native()));
    }
    case T::Kind::Hunk: return std::to_string(std::get<T::Hunk>(v).id);
    case T::Kind::Commit: return e(std::get<T::Commit>(v).id);
    case T::Kind::CommitRow: {
      const auto& row = std::get<T::CommitRow>(v);
      return file_row(row.file) + " " + e(row.commit);
    }
    case T::Kind::CommitToggle: return e(std::get<T::CommitToggle>(v).commit);
    case T::Kind::ContextTab:
      return std::string(app::words::kContextTab[static_cast<std::size_t>(std::get<T::ContextTabArea>(v).tab)]);
    case T::Kind::Branch: return e(std::get<T::Branch>(v).full_name);
    case T::Kind::Tag: return e(std::get<T::Tag>(v).full_name);
    case T::Kind::Remote: return e(std::get<T::Remote>(v).name);
    case T::Kind::RemoteChoice: return e(std::get<T::RemoteChoice>(v).remote);
    case T::Kind::PushTarget: {
      const auto& target = std::get<T::PushTarget>(v);
      return e(target.remote) + " " + e(target.branch);
    }
    case T::Kind::Stash: return stash_text(std::get<T::Stash>(v).key);
    case T::Kind::StashRow: {
      const auto& row = std::get<T::StashRow>(v);
      return file_row(row.file) + " " + stash_text(row.key);
    }
    case T::Kind::StashToggle: return stash_text(std::get<T::StashToggle>(v).key);
    case T::Kind::PaneDivider: return {};
    case T::Kind::Scrollbar: {
      const auto& bar = std::get<T::Scrollbar>(v);
      std::string out =
          fmt::format("vertical={} owner={} part={}", bar.vertical ? 1 : 0, pane_word(bar.owner), bar.part);
      // The geometry sits on the hit entry rather than on its target, and is added only where the
      // entry has it. Rectangles print as x,y,width,height.
      if (entry.scrollbar) {
        out += fmt::format(" track={} thumb={} content={} viewport={}", rect_text(entry.scrollbar->track),
                           rect_text(entry.scrollbar->thumb), entry.scrollbar->content, entry.scrollbar->viewport);
      }
      return out;
    }
    case T::Kind::Command: return std::string(app::command_info(std::get<T::Command>(v).id).name);
    case T::Kind::CommandBar: return std::string(app::command_info(std::get<T::CommandBar>(v).id).name);
    case T::Kind::Modal: return {};
  }
  return {};
}

// The form shows how the colour was given: "ansi(1)" and "idx(1)" are different kinds with the
// same index, and an RGB colour of 255, 128, 0 prints as "#ff8000".
std::string color_text(const tui::Color& c) {
  switch (c.kind) {
    case tui::Color::Kind::Default: return "-";
    case tui::Color::Kind::Basic: return fmt::format("ansi({})", c.index);
    case tui::Color::Kind::Indexed: return fmt::format("idx({})", c.index);
    case tui::Color::Kind::Rgb: return fmt::format("#{:02x}{:02x}{:02x}", c.rgb.r, c.rgb.g, c.rgb.b);
  }
  return "-";
}

// Joins the cell symbols of a row as they are, without escaping, so the output looks like the
// screen.
void print_rows(const tui::Buffer& buf) {
  const tui::Rect area = buf.area();
  for (std::uint16_t y = 0; y < area.height; ++y) {
    std::string row;
    for (std::uint16_t x = 0; x < area.width; ++x) row += buf.cell(x, y)->symbol;
    // Trims the padding on the right. In a row of spaces only, `find_last_not_of` returns npos,
    // and adding 1 wraps it to 0, so the whole row is erased and an empty line is printed.
    row.erase(row.find_last_not_of(' ') + 1);
    std::cout << row << '\n';
  }
}

// Prints runs of neighbouring cells with the same colours and modifiers as row, start column and
// length. In an 80-column row whose first five cells are bold and the rest plain, the runs are "0
// 0 5" and "0 5 75". Runs never cross from one row to the next.
void print_styles(const tui::Buffer& buf) {
  const tui::Rect area = buf.area();
  const auto same = [](const tui::Cell& a, const tui::Cell& b) {
    return a.fg == b.fg && a.bg == b.bg && a.modifier == b.modifier;
  };
  for (std::uint16_t y = 0; y < area.height; ++y) {
    std::uint16_t start = 0;
    // Goes one step past the last column so that the final run of the row is printed too.
    for (std::uint16_t x = 1; x <= area.width; ++x) {
      const tui::Cell& first = *buf.cell(start, y);
      // The bounds test must come first: at x == width there is no cell to compare, and the run
      // ends there.
      if (x < area.width && same(first, *buf.cell(x, y))) continue;
      std::cout << fmt::format("style {} {} {} fg={} bg={} mods={}\n", y, start, x - start, color_text(first.fg),
                               color_text(first.bg), modifier_text(first.modifier));
      start = x;
    }
  }
}

}  // namespace

// The order of the steps matters: start the application, preload it, run the script, add overlays,
// take the snapshot, draw, then print. Exit status 2 means a bad command line or overlay name, 1
// means that a later step failed, and 0 means that the frame was printed.
int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  // Terminated, interrupted or crashing, the probe takes the Git children it runs with it.
  platform::kill_process_groups_on_fatal_signals();
  const auto options = read_options(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kUsage << render_probe::kOverlayHelp;
    return 0;
  }
  // One depth for the first configuration and for every reload after it (the preload's included).
  const theme::ColorDepth depth = terminal::detect_color_support();
  // Started with the same width and height as the memory backend below, so the application's idea
  // of the screen agrees with the frame that is drawn.
  app::App app =
      app_script::start_app(options->path, app_script::startup_config(depth), options->width, options->height);
  app_script::ScriptRunner runner(app, depth);
  if (!options->first) {
    if (auto loaded = app_script::preload(runner); !loaded) {
      std::cout << "error: preload: " << probe_text::escape(loaded.error()) << '\n';
      return 1;
    }
  }
  if (options->script) {
    std::ifstream in(*options->script, std::ios::binary);
    if (!in) {
      std::cout << "error: cannot read " << probe_text::escape(*options->script) << '\n';
      return 1;
    }
    // The script's own output goes to standard error, which leaves standard output to the frame. A
    // non-zero result ends the probe before anything is drawn.
    if (runner.run(in, std::cerr) != 0) return 1;
  }

  // Overlays go in after the script, so its lines run without them, and before the snapshot, so
  // the frame shows them.
  for (const auto& overlay : options->overlays) {
    if (!render_probe::put_sample_overlay(app, overlay)) {
      std::cerr << "unknown overlay: " << probe_text::escape(overlay) << '\n' << render_probe::kOverlayHelp;
      return 2;
    }
  }

  const app::AppSnapshot snapshot = app.snapshot();
  // A reference into the snapshot, which must therefore outlive the drawing.
  const theme::Theme& theme = snapshot.config.settings.theme;
  auto backend = std::make_unique<tui::MemoryBackend>(tui::Size{options->width, options->height});
  // The terminal takes over the backend on the next line, so this plain pointer is kept to read
  // the written bytes later. It does not own the backend and must not be used once the terminal is
  // gone.
  tui::MemoryBackend* memory = backend.get();
  tui::Terminal terminal(std::move(backend));
  ui::HitMap map;
  std::optional<tui::Position> cursor;
  // The hit map and cursor are captured by reference because they are needed after the draw. The
  // cursor is read after `render_frame`, since rendering decides where it goes; no value means
  // that it is hidden.
  const auto drawn = terminal.draw([&](tui::Frame& frame) {
    map = ui::render_frame(frame, snapshot, theme);
    cursor = frame.cursor();
  });
  if (!drawn) {
    std::cout << "error: draw: " << probe_text::escape(drawn.error().display_with_step()) << '\n';
    return 1;
  }
  const tui::Buffer& buf = terminal.last_frame();
  print_rows(buf);

  if (options->hits) {
    // The map's own order is kept, and the index printed with a hit is the number that the `--at`
    // lines refer to.
    std::cout << fmt::format("hits generation={} count={}\n", map.generation, map.entries.size());
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      const auto& e = map.entries[i];
      std::string line = fmt::format("hit {} {} x={} y={} w={} h={} layer={} click={} wheel={}", i,
                                     ui::hit_kind_name(e.target.kind()), e.rect.x, e.rect.y, e.rect.width,
                                     e.rect.height, e.layer, e.clickable ? 1 : 0, e.wheel_target ? 1 : 0);
      if (const std::string p = payload(e); !p.empty()) line += " " + p;
      std::cout << line << '\n';
    }
  }
  for (const Point& p : options->at) {
    // Passing the map's own generation makes this a question about the frame just drawn, not an
    // older one.
    const auto click = map.resolve_click(map.generation, p.x, p.y);
    // `click.entry` is an index into `map.entries`, so "hit=3 ..." names the same target as the
    // line "hit 3 ..." from `--hits`.
    const std::string hit =
        click.entry ? fmt::format("{} {}", *click.entry, ui::hit_kind_name(map.entries[*click.entry].target.kind()))
                    : "none";
    const auto wheel = map.resolve_wheel(map.generation, p.x, p.y);
    // A wheel turn can resolve to a pane of its own or to whichever pane has the focus, which is
    // looked up in the snapshot. `wheel.pane` is read only for the first outcome, and other
    // outcomes leave "none".
    std::string_view pane = "none";
    if (wheel.outcome == ui::WheelResolution::Outcome::Pane) pane = pane_word(*wheel.pane);
    if (wheel.outcome == ui::WheelResolution::Outcome::Focused) pane = pane_word(snapshot.view.focused_pane);
    std::cout << fmt::format("at {},{} hit={} wheel={}\n", p.x, p.y, hit, pane);
  }
  if (options->styles) print_styles(buf);
  // Escaped, so that control sequences show as text such as `\x1b[` instead of acting on the
  // reader's terminal.
  if (options->bytes) std::cout << "bytes " << probe_text::escape(memory->take_output()) << '\n';
  if (options->cursor) {
    if (cursor) {
      std::cout << fmt::format("cursor x={} y={}\n", cursor->x, cursor->y);
    } else {
      std::cout << "cursor hidden\n";
    }
  }
  return 0;
}
