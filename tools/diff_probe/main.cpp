// `ovix-diff-probe`: the syntax highlighting pieces as a developer runs them.
//   lang PATH...               the language of each path by its enumerator name, or "-"
//   query LANG [--inline]      the composed highlight query text, raw
//   compile LANG [--inline]    "ok patterns=<n> captures=<m>", or the failure as an error
//   highlight LANG FILE        one "<start> <end> <name>" line per span of the file's text
//   sweep NAME:START:END:PATTERN:LAYER...
//                              the same for these raw captures, given in collection order
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diff/syntax/capture_sweep.hpp"
#include "diff/syntax/highlight_config.hpp"
#include "diff/syntax/highlight_source.hpp"
#include "diff/syntax/language.hpp"
#include "diff/syntax/language_queries.hpp"
#include "platform/fatal_signals.hpp"
#include "platform/file_read.hpp"
#include "platform/utf8.hpp"

namespace {

namespace syntax = ovix::diff::syntax;
using ovix::git::diff::Language;

constexpr std::string_view kUsage =
    "usage: ovix-diff-probe lang PATH...\n"
    "       ovix-diff-probe query LANG [--inline]\n"
    "       ovix-diff-probe compile LANG [--inline]\n"
    "       ovix-diff-probe highlight LANG FILE\n"
    "       ovix-diff-probe sweep NAME:START:END:PATTERN:LAYER...\n";

int usage() {
  std::fputs(kUsage.data(), stderr);
  return 2;
}

int fail(std::string_view message) {
  std::printf("error: %.*s\n", static_cast<int>(message.size()), message.data());
  return 1;
}

std::optional<Language> language_named(std::string_view name) {
  for (std::size_t i = 0; i < ovix::git::diff::kLanguageCount; ++i) {
    const auto language = static_cast<Language>(i);
    if (ovix::git::diff::language_name(language) == name) return language;
  }
  return std::nullopt;
}

int run_lang(std::span<const std::string_view> args) {
  if (args.empty()) return usage();
  for (std::string_view path : args) {
    const auto language = syntax::language_for_path(path);
    const std::string_view name = language ? ovix::git::diff::language_name(*language) : "-";
    std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
  }
  return 0;
}

// The layer `LANG [--inline]` names, or none when the arguments do not name one.
std::optional<syntax::LanguageQueries::Layer> named_layer(std::span<const std::string_view> args, Language& language) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--inline")) return std::nullopt;
  const auto named = language_named(args[0]);
  if (!named) return std::nullopt;
  language = *named;
  syntax::LanguageQueries queries = syntax::highlight_config_for_language(language);
  if (args.size() == 1) return std::move(queries.main);
  if (!queries.inline_layer) return std::nullopt;
  return std::move(*queries.inline_layer);
}

int run_query(std::span<const std::string_view> args) {
  Language language{};
  const auto layer = named_layer(args, language);
  if (!layer) return usage();
  std::fwrite(layer->query.data(), 1, layer->query.size(), stdout);
  return 0;
}

int run_compile(std::span<const std::string_view> args) {
  Language language{};
  const auto layer = named_layer(args, language);
  if (!layer) return usage();
  const auto config = syntax::compile_highlight_query(language, layer->grammar, layer->query);
  if (!config) return fail(config.error().display());
  std::printf("ok patterns=%u captures=%zu\n", config->pattern_count(), config->capture_names.size());
  return 0;
}

void print_spans(const std::vector<syntax::CaptureSpan>& spans) {
  for (const syntax::CaptureSpan& span : spans) {
    std::printf("%llu %llu %s\n", static_cast<unsigned long long>(span.start),
                static_cast<unsigned long long>(span.end), span.name.c_str());
  }
}

int run_highlight(std::span<const std::string_view> args) {
  if (args.size() != 2) return usage();
  const auto language = language_named(args[0]);
  if (!language) return usage();
  const auto text = ovix::platform::read_file(std::string(args[1]));
  if (!text) return fail(text.error().display());
  // The engine takes UTF-8 only; its callers check first, as this one does.
  if (!ovix::platform::is_valid_utf8(*text)) return fail("the file is not valid UTF-8");
  const auto spans = syntax::highlight_source(*language, *text);
  if (!spans) return fail(spans.error().display());
  print_spans(*spans);
  return 0;
}

template <typename T>
bool read_number(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// NAME:START:END:PATTERN:LAYER, the numbers read from the right so a name may hold colons.
std::optional<syntax::CaptureSpan> read_capture(std::string_view text) {
  syntax::CaptureSpan capture;
  std::string_view fields[4];
  for (int i = 3; i >= 0; --i) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    fields[i] = text.substr(colon + 1);
    text = text.substr(0, colon);
  }
  capture.name = std::string(text);
  if (!read_number(fields[0], capture.start) || !read_number(fields[1], capture.end) ||
      !read_number(fields[2], capture.pattern) || !read_number(fields[3], capture.layer)) {
    return std::nullopt;
  }
  return capture;
}

int run_sweep(std::span<const std::string_view> args) {
  std::vector<syntax::CaptureSpan> captures;
  for (std::string_view arg : args) {
    auto capture = read_capture(arg);
    if (!capture) return usage();
    captures.push_back(std::move(*capture));
  }
  print_spans(syntax::sweep_captures(std::move(captures)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  ovix::platform::kill_process_groups_on_fatal_signals();
  if (argc < 2) return usage();
  const std::string_view command = argv[1];
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  try {
    if (command == "lang") return run_lang(args);
    if (command == "query") return run_query(args);
    if (command == "compile") return run_compile(args);
    if (command == "highlight") return run_highlight(args);
    if (command == "sweep") return run_sweep(args);
    return usage();
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}
