// `ovix-diff-probe`: the syntax highlighting pieces as a developer runs them.
//   lang PATH...               the language of each path by its enumerator name, or "-"
//   query LANG [--inline]      the composed highlight query text, raw
//   compile LANG [--inline]    "ok patterns=<n> captures=<m>", or the failure as an error
//   highlight LANG FILE        one "<start> <end> <name>" line per span of the file's text
//   sweep NAME:START:END:PATTERN:LAYER...
//                              the same for these raw captures, given in collection order
//   intraline OLD NEW          the changed byte ranges of the pair: "old <s>-<e>..." (or "old -")
//                              and the same for "new"
//   syntax ROOT [--cached | --commit REV | --range A B | --stash N] [--ws] [--lines] [-- PATH...]
//                              acquires the diff as the Preview does and prepares its syntax: per
//                              file "<path> <status> old=<side> new=<side>"; with --lines each
//                              patch line as "  <kind> <old> <new> |<text>| spans=<name>@<s>-<e>,..."
//   rows [--intraline] [--whole-file] [--detail] TARGET...
//                              the Preview rows of the prepared diff: "<Kind> <old> <new> <H|-> |<text>|"
//                              (with --detail " role=... spans=<capture>:<class>@<s>-<e>,... ranges=..."),
//                              then "largest=<n>"
//   render --width W --height H [--wrap] [--scroll N] [--hoff N] [--cursor-hunk I] [--select-hunk I]...
//          [--mark ROW]... [--theme NAME] [--depth D] [--styles] [--intraline] [--whole-file] TARGET...
//                              the rows drawn into a W x H buffer, each screen line as "|...|"
//                              (with --styles its runs "  <x0>-<x1> fg= bg= add= sub="), then
//                              "content_width=<n>"
//   prepare TARGET... [--options LAYOUT,SCOPE[,GEN]]... [--program P] [--timeout-ms N] [--cancel-after-ms N]
//                              the diff job once per --options with one set of caches: its hits and
//                              timings per run, or "failed kind=<Kind> |<message>|"
//   styles [--theme NAME] [--depth D] NAME...
//                              the style of a role (DiffAdded) or a capture (capture:keyword)
#include <signal.h>

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diff/intraline/compute_intraline.hpp"
#include "prepare_cmd.hpp"
#include "rows_cmd.hpp"
#include "diff/syntax/capture_sweep.hpp"
#include "diff/syntax/highlight_config.hpp"
#include "diff/syntax/highlight_source.hpp"
#include "diff/syntax/language.hpp"
#include "diff/syntax/language_queries.hpp"
#include "diff/syntax/prepare_diff_syntax.hpp"
#include "git/diff/acquire_exact_diff.hpp"
#include "git/load_failure.hpp"
#include "git/stash/stash_entry.hpp"
#include "platform/fatal_signals.hpp"
#include "platform/file_read.hpp"
#include "platform/utf8.hpp"
#include "probe_text/escape.hpp"

namespace {

namespace syntax = ovix::diff::syntax;
using ovix::git::diff::Language;

constexpr std::string_view kUsage =
    "usage: ovix-diff-probe lang PATH...\n"
    "       ovix-diff-probe query LANG [--inline]\n"
    "       ovix-diff-probe compile LANG [--inline]\n"
    "       ovix-diff-probe highlight LANG FILE\n"
    "       ovix-diff-probe sweep NAME:START:END:PATTERN:LAYER...\n"
    "       ovix-diff-probe intraline OLD NEW\n"
    "       ovix-diff-probe syntax ROOT [--cached | --commit REV | --range A B | --stash N] [--ws] [--lines] "
    "[-- PATH...]\n"
    "       ovix-diff-probe prepare ROOT ... [--options LAYOUT,SCOPE[,GEN]]... [--program P] "
    "[--cancel-after-ms N] [-- PATH...]\n"
    "       ovix-diff-probe rows|render|styles ... (see rows/render/styles usage)\n";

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

std::string ranges_text(const std::vector<ovix::git::diff::ByteRange>& ranges) {
  if (ranges.empty()) return " -";
  std::string out;
  for (const auto& range : ranges) out += fmt::format(" {}-{}", range.start, range.end);
  return out;
}

int run_intraline(std::span<const std::string_view> args) {
  using ovix::git::diff::DiffLine;
  using ovix::git::diff::LineKind;
  if (args.size() != 2) return usage();
  ovix::git::diff::ExactDiff diff;
  ovix::git::diff::DiffHunk hunk;
  DiffLine& removed = hunk.lines.emplace_back();
  removed.text = args[0];
  removed.kind = LineKind::Removed;
  DiffLine& added = hunk.lines.emplace_back();
  added.text = args[1];
  added.kind = LineKind::Added;
  diff.files.emplace_back().hunks.push_back(std::move(hunk));
  ovix::diff::intraline::compute_intraline(diff);
  const auto& lines = diff.files[0].hunks[0].lines;
  std::printf("old%s\nnew%s\n", ranges_text(lines[0].ranges).c_str(), ranges_text(lines[1].ranges).c_str());
  return 0;
}

using ovix::git::diff::FileSyntaxStatus;
using ovix::git::diff::SyntaxNotice;
using ovix::git::diff::SyntaxSide;
using ovix::probe_text::escape;

std::string notice_text(const SyntaxNotice& notice) {
  switch (notice.kind()) {
    case SyntaxNotice::Kind::NoLanguage: return "NoLanguage";
    case SyntaxNotice::Kind::OldSideUnavailable: return "OldSideUnavailable";
    case SyntaxNotice::Kind::NewSideUnavailable: return "NewSideUnavailable";
    case SyntaxNotice::Kind::SideTooLarge:
      return fmt::format("SideTooLarge({})", std::get<SyntaxNotice::SideTooLarge>(notice.value).limit);
    case SyntaxNotice::Kind::NotUtf8: return "NotUtf8";
    case SyntaxNotice::Kind::Failed:
      return "Failed(|" + escape(std::get<SyntaxNotice::Failed>(notice.value).message) + "|)";
  }
  return "?";
}

std::string status_text(const FileSyntaxStatus& status) {
  switch (status.kind()) {
    case FileSyntaxStatus::Kind::NotPrepared: return "NotPrepared";
    case FileSyntaxStatus::Kind::Highlighted:
      return fmt::format("Highlighted({})",
                         ovix::git::diff::language_name(std::get<FileSyntaxStatus::Highlighted>(status.value).language));
    case FileSyntaxStatus::Kind::HighlightedFromPatch:
      return fmt::format("HighlightedFromPatch({})", ovix::git::diff::language_name(
                                                         std::get<FileSyntaxStatus::HighlightedFromPatch>(status.value).language));
    case FileSyntaxStatus::Kind::Unhighlighted: {
      std::string out = "Unhighlighted[";
      const auto& notices = std::get<FileSyntaxStatus::Unhighlighted>(status.value).notices;
      for (std::size_t k = 0; k < notices.size(); ++k) out += (k == 0 ? "" : ",") + notice_text(notices[k]);
      return out + "]";
    }
  }
  return "?";
}

std::string side_text(const SyntaxSide& side) {
  switch (side.kind()) {
    case SyntaxSide::Kind::Lines: return fmt::format("lines:{}", std::get<SyntaxSide::Lines>(side.value).lines->size());
    case SyntaxSide::Kind::Absent: return "absent";
    case SyntaxSide::Kind::TooLarge: return fmt::format("too-large:{}", std::get<SyntaxSide::TooLarge>(side.value).limit);
    case SyntaxSide::Kind::TooManyLines:
      return fmt::format("too-many-lines:{}", std::get<SyntaxSide::TooManyLines>(side.value).limit);
    case SyntaxSide::Kind::Unavailable:
      return "unavailable:|" + escape(std::get<SyntaxSide::Unavailable>(side.value).message) + "|";
  }
  return "?";
}

std::string number_text(const std::optional<std::uint32_t>& number) { return number ? std::to_string(*number) : "-"; }

void print_patch_line(const ovix::git::diff::DiffLine& line) {
  static constexpr std::string_view kKinds[] = {"ctx", "add", "del", "eol"};
  std::string spans;
  for (const auto& span : line.spans) {
    spans += fmt::format("{}{}@{}-{}", spans.empty() ? "" : ",", span.name, span.start, span.end);
  }
  std::printf("  %s %s %s |%s| spans=%s\n", std::string(kKinds[static_cast<std::size_t>(line.kind)]).c_str(),
              number_text(line.old_number).c_str(), number_text(line.new_number).c_str(), escape(line.text).c_str(),
              spans.empty() ? "-" : spans.c_str());
}

// The target options as a Preview request; the stash number is resolved once the root is known.
struct SyntaxArgs {
  std::filesystem::path root;
  ovix::git::diff::DiffRequest request{{}, {ovix::git::diff::DiffTarget::Worktree{}}, 3, false};
  std::optional<std::uint64_t> stash;
  bool lines = false;
};

std::optional<SyntaxArgs> read_syntax_args(std::span<const std::string_view> args) {
  using ovix::git::diff::DiffTarget;
  SyntaxArgs out;
  bool have_root = false;
  bool target_set = false;
  auto choose = [&](DiffTarget target) {
    if (target_set) return false;
    out.request.target = std::move(target);
    return target_set = true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--") {
      for (++i; i < args.size(); ++i) out.request.paths.emplace_back(std::string(args[i]));
    } else if (a == "--ws") {
      out.request.ignore_whitespace = true;
    } else if (a == "--lines") {
      out.lines = true;
    } else if (a == "--cached") {
      if (!choose({DiffTarget::Index{}})) return std::nullopt;
    } else if (a == "--commit" && has_value) {
      if (!choose({DiffTarget::Commit{std::string(args[++i])}})) return std::nullopt;
    } else if (a == "--range" && i + 2 < args.size()) {
      const std::string from(args[i + 1]);
      const std::string to(args[i + 2]);
      i += 2;
      if (!choose({DiffTarget::Range{from, to}})) return std::nullopt;
    } else if (a == "--stash" && has_value) {
      std::uint64_t n = 0;
      if (!read_number(args[++i], n) || !choose({DiffTarget::Stash{}})) return std::nullopt;
      out.stash = n;
    } else if (!have_root && !a.starts_with("--")) {
      out.root = std::string(a);
      have_root = true;
    } else {
      return std::nullopt;
    }
  }
  if (!have_root) return std::nullopt;
  return out;
}

int run_syntax(std::span<const std::string_view> raw_args) {
  auto args = read_syntax_args(raw_args);
  if (!args) return usage();
  const auto settings = ovix::git::diff::diff_job_settings();
  const ovix::platform::CancelToken cancel;
  if (args->stash) {
    auto stashes = ovix::git::stash::list_stashes(args->root, settings, cancel);
    if (!stashes) return fail(ovix::git::stash_failure(stashes.error()).message);
    if (*args->stash >= stashes->size()) return fail(fmt::format("no stash entry {}", *args->stash));
    const auto& entry = (*stashes)[*args->stash];
    args->request.target = {ovix::git::diff::DiffTarget::Stash{entry.key, entry.first_parent}};
  }
  auto diff = ovix::git::diff::acquire_exact_diff(args->root, args->request, settings, cancel);
  if (!diff) return fail(diff.error().display());
  const auto contents = std::move(diff->contents);
  auto prepared = syntax::prepare_diff_syntax(std::move(*diff), contents, {args->root, args->request, 0}, cancel);
  if (!prepared) return fail(prepared.error().display());
  for (const auto& file : prepared->diff.files) {
    const auto& path = file.new_path ? file.new_path : file.old_path;
    std::printf("%s %s old=%s new=%s\n", path ? escape(path->native()).c_str() : "-",
                status_text(file.syntax_state).c_str(), side_text(file.syntax->old_side).c_str(),
                side_text(file.syntax->new_side).c_str());
    if (!args->lines) continue;
    for (const auto& hunk : file.hunks) {
      for (const auto& line : hunk.lines) print_patch_line(line);
    }
  }
  return 0;
}

// The target arguments of `syntax` taken through acquisition, syntax and intra-line preparation;
// an empty error for arguments that do not read.
std::expected<ovix::diff::PreparedDiff, std::string> prepare_target(std::span<const std::string_view> raw_args) {
  auto args = read_syntax_args(raw_args);
  if (!args || args->lines) return std::unexpected(std::string());
  const auto settings = ovix::git::diff::diff_job_settings();
  const ovix::platform::CancelToken cancel;
  if (args->stash) {
    auto stashes = ovix::git::stash::list_stashes(args->root, settings, cancel);
    if (!stashes) return std::unexpected(ovix::git::stash_failure(stashes.error()).message);
    if (*args->stash >= stashes->size()) return std::unexpected(fmt::format("no stash entry {}", *args->stash));
    const auto& entry = (*stashes)[*args->stash];
    args->request.target = {ovix::git::diff::DiffTarget::Stash{entry.key, entry.first_parent}};
  }
  auto diff = ovix::git::diff::acquire_exact_diff(args->root, args->request, settings, cancel);
  if (!diff) return std::unexpected(diff.error().display());
  const auto contents = std::move(diff->contents);
  auto prepared = syntax::prepare_diff_syntax(std::move(*diff), contents, {args->root, args->request, 0}, cancel);
  if (!prepared) return std::unexpected(prepared.error().display());
  ovix::diff::intraline::compute_intraline(prepared->diff);
  return std::move(*prepared);
}

// The target arguments of `syntax` as a root and a request, the stash number resolved.
std::expected<ovix::diff_probe::ProbeTarget, std::string> resolve_target(std::span<const std::string_view> raw_args) {
  auto args = read_syntax_args(raw_args);
  if (!args || args->lines) return std::unexpected(std::string());
  if (args->stash) {
    const ovix::platform::CancelToken cancel;
    auto stashes = ovix::git::stash::list_stashes(args->root, ovix::git::diff::diff_job_settings(), cancel);
    if (!stashes) return std::unexpected(ovix::git::stash_failure(stashes.error()).message);
    if (*args->stash >= stashes->size()) return std::unexpected(fmt::format("no stash entry {}", *args->stash));
    const auto& entry = (*stashes)[*args->stash];
    args->request.target = {ovix::git::diff::DiffTarget::Stash{entry.key, entry.first_parent}};
  }
  return ovix::diff_probe::ProbeTarget{args->root, args->request};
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
    if (command == "intraline") return run_intraline(args);
    if (command == "syntax") return run_syntax(args);
    if (command == "rows") return ovix::diff_probe::run_rows(args, prepare_target);
    if (command == "render") return ovix::diff_probe::run_render(args, prepare_target);
    if (command == "prepare") return ovix::diff_probe::run_prepare(args, resolve_target);
    if (command == "styles") return ovix::diff_probe::run_styles(args);
    return usage();
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}
