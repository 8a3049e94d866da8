// `identity ROOT [options] [--] [PATH...]`: takes the identity of the paths and prints its HEAD
// part, the index part's length, one line per worktree entry (kind, length, digest, path) and a
// digest of the whole identity, or "error: <display text>".
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "digest.hpp"
#include "git/identity/index_identity.hpp"
#include "git_options.hpp"
#include "probe.hpp"
#include "worktree_kind.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage =
    "identity ROOT [--program P] [--timeout-ms N] [--cancel-after-ms N] [--cancel-before] [--] [PATH...]";

int run_identity(std::span<const std::string> args) {
  // The starting values are git by bare name, 30 seconds, 256 MiB and 64 KiB. They are set before
  // the loop so that options read there can replace them.
  GitOptions options;
  options.settings = git::GitSettings{"git", std::chrono::seconds(30), 256 * 1024 * 1024, 64 * 1024};
  std::optional<std::filesystem::path> root;
  std::vector<std::filesystem::path> paths;
  bool cancel_before = false;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--" this whole block is skipped, so a later word such as "--cancel-before" becomes a
    // path instead of an option.
    if (!options_done) {
      if (a == "--") {
        options_done = true;
        continue;
      }
      OptionParse shared = parse_git_option(args, i, options);
      if (shared == OptionParse::Invalid) return usage(kUsage);
      if (shared == OptionParse::Taken) continue;
      if (a == "--cancel-before") {
        cancel_before = true;
        continue;
      }
      // Only a double dash marks an unknown option; a word such as "-x" goes on as ROOT or a PATH.
      if (a.starts_with("--")) return usage(kUsage);
    }
    // The first word that is no option becomes ROOT and later ones become paths, so options may
    // stand before, between or after them.
    if (!root) {
      root = a;
    } else {
      paths.emplace_back(a);
    }
  }
  if (!root) return usage(kUsage);

  platform::CancelToken cancel;
  // The flag goes up before the read starts, so the read is handed a token that is already
  // cancelled.
  if (cancel_before) cancel.cancel();
  CancelTimer timer(options, cancel);
  auto identity = git::identity::read_index_identity(*root, paths, options.settings, cancel);
  if (!identity) return fail(identity.error().display());

  // The order of the add_framed calls is part of the printed value: head, index, then path, kind
  // and content for each entry. Moving one changes the digest of an unchanged repository.
  Digest whole;
  whole.add_framed(identity->head);
  whole.add_framed(identity->index);
  std::printf("head_flag=%d\n", identity->head.empty() ? -1 : identity->head[0]);
  std::printf("head_output=%s\n", escape(std::string_view(identity->head).substr(1)).c_str());
  std::printf("index_len=%zu\n", identity->index.size());
  std::printf("entries=%zu\n", identity->worktree.size());
  for (const auto& entry : identity->worktree) {
    whole.add_framed(entry.path.native());
    whole.add_framed(std::string(1, static_cast<char>(entry.kind)));
    whole.add_framed(entry.content);
    // This digest covers the entry's content alone; its path and kind enter only the whole digest.
    std::printf("entry kind=%s len=%zu digest=%s path=%s\n", kind_name(entry.kind), entry.content.size(),
                digest_hex(entry.content).c_str(), escape(entry.path.native()).c_str());
  }
  std::printf("digest=%s\n", whole.hex().c_str());
  return 0;
}

const Registrar reg{"identity", kUsage, &run_identity};

}  // namespace
}  // namespace ovix::probe
