#include "git/identity/index_listing.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "git/command/runner.hpp"

namespace ovix::git::identity {
namespace {

constexpr std::string_view kGitlinkMode = "160000";

// A path Git takes as it is: components joined by single separators, none of them `.`.
bool is_plain(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    std::string_view component = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (component.empty() || component == ".") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::expected<std::string, GitProcessError> run_listing(const std::filesystem::path& repository,
                                                        std::span<const std::filesystem::path> paths,
                                                        const GitSettings& settings, const platform::CancelToken& cancel) {
  // Literal pathspecs: a path named "*" or ":(glob)x" means that file and nothing else, and "--"
  // keeps a path such as "-rf" from being read as an option.
  std::vector<std::string> args{"--literal-pathspecs", "ls-files", "--stage", "-z", "--"};
  args.reserve(args.size() + paths.size());
  for (const auto& path : paths) args.push_back(path.native());
  auto output = run(settings, GitCommand::make(repository, std::move(args)), cancel);
  if (!output) return std::unexpected(std::move(output.error()));
  return std::move(output->stdout_bytes);
}

// The deepest folder every path lies below, empty when they share none: the listing need not
// reach past it, as no record outside it can be selected.
std::string_view common_folder(std::span<const std::filesystem::path> paths) {
  if (paths.empty()) return {};
  const std::string_view first = paths.front().native();
  std::size_t end = first.rfind('/');
  for (const auto& path : paths) {
    const std::string_view other = path.native();
    while (end != std::string_view::npos &&
           (other.size() <= end || other[end] != '/' || other.substr(0, end) != first.substr(0, end))) {
      end = end == 0 ? std::string_view::npos : first.rfind('/', end - 1);
    }
    if (end == std::string_view::npos) return {};
  }
  return first.substr(0, end);
}

}  // namespace

IndexListing index_listing_for(std::size_t count) {
  return count >= kWholeIndexFromPaths ? IndexListing::WholeIndex : IndexListing::PerPath;
}

std::optional<std::string> select_index_records(std::string_view listing,
                                                std::span<const std::filesystem::path> paths) {
  if (!std::ranges::all_of(paths, [](const auto& path) { return is_plain(path.native()); })) return std::nullopt;
  std::unordered_set<std::string_view> wanted;
  std::vector<std::string_view> sorted;  // byte order, for the paths below a submodule
  wanted.reserve(paths.size());
  sorted.reserve(paths.size());
  for (const auto& path : paths) {
    wanted.insert(path.native());
    sorted.push_back(path.native());
  }
  std::ranges::sort(sorted);

  std::string out;
  while (!listing.empty()) {
    std::size_t end = listing.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view record = listing.substr(0, end + 1);
    listing.remove_prefix(end + 1);
    std::size_t tab = record.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    std::string_view path = record.substr(tab + 1, record.size() - tab - 2);

    if (record.starts_with(kGitlinkMode) && record.size() > kGitlinkMode.size() && record[kGitlinkMode.size()] == ' ') {
      // Git may refuse a path inside a submodule rather than match nothing; let it answer.
      auto below = std::ranges::lower_bound(sorted, std::string(path) + '/');
      if (below != sorted.end() && below->starts_with(path) && below->size() > path.size() &&
          (*below)[path.size()] == '/') {
        return std::nullopt;
      }
    }

    bool selected = paths.empty() || wanted.contains(path);
    for (std::size_t slash = path.find('/'); !selected && slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
      selected = wanted.contains(path.substr(0, slash));
    }
    if (selected) out += record;
  }
  return out;
}

std::expected<std::string, GitProcessError> read_index_listing(const std::filesystem::path& repository,
                                                               std::span<const std::filesystem::path> paths,
                                                               IndexListing form, const GitSettings& settings,
                                                               const platform::CancelToken& cancel) {
  bool plain = std::ranges::all_of(paths, [](const auto& path) { return is_plain(path.native()); });
  if (form == IndexListing::PerPath || !plain) return run_listing(repository, paths, settings, cancel);
  // Only the part of the index below the paths' common folder: a large index listed whole can
  // pass the output limit, while a folder's paths select from a small part of it.
  std::vector<std::filesystem::path> folder;
  if (const std::string_view common = common_folder(paths); !common.empty()) folder.emplace_back(common);
  auto whole = run_listing(repository, folder, settings, cancel);
  if (!whole) {
    // Git answers for the paths themselves whenever the listing does not: over the limit, or a
    // folder it refuses (one inside a submodule), so that a refusal names the same path.
    const GitProcessError::Kind kind = whole.error().kind();
    const bool stopped = kind == GitProcessError::Kind::Cancelled || kind == GitProcessError::Kind::TimedOut;
    if (kind == GitProcessError::Kind::OutputLimit || (!folder.empty() && !stopped)) {
      return run_listing(repository, paths, settings, cancel);
    }
    return std::unexpected(std::move(whole.error()));
  }
  auto selected = select_index_records(*whole, paths);
  if (!selected) return run_listing(repository, paths, settings, cancel);
  return std::move(*selected);
}

}  // namespace ovix::git::identity
