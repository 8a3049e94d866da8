// Highlighting runs on the diff job's thread, once per side of a file, parsing the whole text.
// These watch its cost on large inputs; the sweep alone shows what the capture ordering costs.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "diff/syntax/capture_sweep.hpp"
#include "diff/syntax/highlight_source.hpp"

namespace ovix::diff::syntax {
namespace {

// About 750 KB: a 10,000-line C++ file of functions, comments, strings and a class now and then.
std::string cpp_text() {
  std::string out = "#include <string>\n#include <vector>\n\n";
  for (int i = 0; out.size() < 750'000 || i % 10 != 0; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 10) {
      case 0: out += "/* Block comment " + n + "\n   over two lines. */\n"; break;
      case 1: out += "static std::vector<int> values_" + n + " = {1, 2, 3, 0x" + n + "};\n"; break;
      case 2: out += "int compute_" + n + "(int a, const std::string& s) {\n"; break;
      case 3: out += "  if (a > " + n + " && !s.empty()) return a * 2; // trailing comment\n"; break;
      case 4: out += "  for (int k = 0; k < a; ++k) { a += k % 3; }\n"; break;
      case 5: out += "  return static_cast<int>(s.size()) + \"literal " + n + "\\n\"[0];\n}\n"; break;
      case 6: out += "class Widget" + n + " : public Base {\n public:\n"; break;
      case 7: out += "  virtual ~Widget" + n + "() override = default;\n"; break;
      case 8: out += "  template <typename T> T get() const noexcept { return T{}; }\n};\n"; break;
      case 9: out += "#define MACRO_" + n + "(x) ((x) + " + n + ")\n\n"; break;
    }
  }
  return out;
}

// 10,000 lines of headings, paragraphs with inline markup, lists, quotes and code.
std::string markdown_text() {
  std::string out;
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    out += "## Section " + n + " with *emphasis*\n\n";
    out += "Some **strong** text, `code " + n + "` and a [link](https://example.com/" + n + ").\n";
    out += "- item one\n- [x] item two\n\n";
    out += "> quoted _text_\n> continued\n";
  }
  return out;
}

// 1 MiB of minified JavaScript on one line.
std::string minified_javascript() {
  std::string out;
  for (int i = 0; out.size() < (1u << 20); ++i) {
    const std::string n = std::to_string(i);
    out += "function f" + n + "(a,b){var c=a+b*" + n + ";if(c>10){return\"s" + n + "\"}else{return c?a:b}};const o" +
           n + "={k:[1,2,3],m:/x+/g,t:`t${a}`};";
  }
  return out;
}

void highlight(benchmark::State& state, Language language, const std::string& text) {
  // The first run compiles the query; it is not what is measured.
  if (!highlight_source(language, text)) {
    state.SkipWithError("highlighting failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(highlight_source(language, text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_HighlightCpp10kLines(benchmark::State& state) {
  static const std::string text = cpp_text();
  highlight(state, Language::Cpp, text);
}
BENCHMARK(BM_HighlightCpp10kLines)->Unit(benchmark::kMillisecond);

void BM_HighlightMarkdown10kLines(benchmark::State& state) {
  static const std::string text = markdown_text();
  highlight(state, Language::Markdown, text);
}
BENCHMARK(BM_HighlightMarkdown10kLines)->Unit(benchmark::kMillisecond);

void BM_HighlightMinifiedJavaScript1MiB(benchmark::State& state) {
  static const std::string text = minified_javascript();
  highlight(state, Language::JavaScript, text);
}
BENCHMARK(BM_HighlightMinifiedJavaScript1MiB)->Unit(benchmark::kMillisecond);

// 200,000 nested and overlapping captures, as a large file's query gives them.
void BM_Sweep200kCaptures(benchmark::State& state) {
  std::mt19937 random(7);
  std::vector<CaptureSpan> captures;
  captures.reserve(200'000);
  const char* names[] = {"keyword", "string", "comment", "variable", "function", "type"};
  for (std::uint64_t i = 0; i < 200'000; ++i) {
    const std::uint64_t start = i * 4 + std::uniform_int_distribution<std::uint64_t>(0, 3)(random);
    const std::uint64_t length = std::uniform_int_distribution<std::uint64_t>(0, 40)(random);
    captures.push_back(CaptureSpan{names[i % 6], start, start + length, i % 90, 0});
  }
  for (auto _ : state) benchmark::DoNotOptimize(sweep_captures(captures));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(captures.size()));
}
BENCHMARK(BM_Sweep200kCaptures)->Unit(benchmark::kMillisecond);

// The same captures as the highlighter collects them: names as numbers into the query's list.
void BM_Sweep200kRawCaptures(benchmark::State& state) {
  std::mt19937 random(7);
  std::vector<RawCapture> captures;
  captures.reserve(200'000);
  const std::vector<std::string_view> names = {"keyword", "string", "comment", "variable", "function", "type"};
  for (std::uint64_t i = 0; i < 200'000; ++i) {
    const std::uint64_t start = i * 4 + std::uniform_int_distribution<std::uint64_t>(0, 3)(random);
    const std::uint64_t length = std::uniform_int_distribution<std::uint64_t>(0, 40)(random);
    captures.push_back(RawCapture{start, start + length, i % 90, static_cast<std::uint32_t>(i % 6), 0});
  }
  for (auto _ : state) benchmark::DoNotOptimize(sweep_captures(captures, names));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(captures.size()));
}
BENCHMARK(BM_Sweep200kRawCaptures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ovix::diff::syntax
