/*
 * Obtains the full old and new text of the files in a diff. blob_list collects object ids,
 * fetch_blobs reads them with two batch commands, and object_specs_for_file picks a state for each
 * side, falling back to a separate git show when the batch has no usable answer. A failed batch is
 * recorded as Error under its ids and does not stop the rest. The new side of a worktree diff is
 * read from disk instead. The steps are joined by the ContentResults map, keyed by id, and
 * blob_list and object_specs_for_file must agree on which sides come from Git.
 */
#include "git/diff/whole_contents.hpp"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "git/command/runner.hpp"
#include "git/diff/cat_file_batch.hpp"
#include "git/identity/worktree_read.hpp"

namespace ovix::git::diff {

namespace {

// Error "cancelled" for a cancelled run, else Error with the run's text.
ContentState content_error(const GitProcessError& error);

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string ids_input(std::span<const std::string> ids) {
  std::string input;
  for (const std::string& id : ids) {
    input += id;
    input += '\n';
  }
  return input;
}

void mark_all(ContentResults& results, std::span<const std::string> ids, const ContentState& state) {
  for (const std::string& id : ids) results.insert_or_assign(id, state);
}

ContentState worktree_side(const std::filesystem::path& root, const std::filesystem::path& path) {
  auto file = identity::read_worktree_file(root, path, kContentLimit);
  if (!file) {
    if (file.error().kind() == identity::WorktreePathError::Kind::TooLarge) {
      return {ContentState::TooLarge{kContentLimit}};
    }
    return {ContentState::Error{file.error().display()}};
  }
  // A file gone from the worktree is a normal outcome, not an error.
  if (file->kind == identity::WorktreeEntryKind::Missing) return {ContentState::Missing{}};
  return {ContentState::Text{std::make_shared<const std::string>(std::move(file->content))}};
}

std::string spec(std::string_view prefix, const std::filesystem::path& path) {
  std::string out(prefix);
  out += path.native();
  return out;
}

}  // namespace

bool is_usable_object_id(std::string_view id) {
  // A full SHA-1 id has 40 digits and a SHA-256 id 64. Git prints all zeros where there is no
  // object, so such an id is refused, as is a shortened one; those sides are then looked up by
  // revision and path.
  return (id.size() == 40 || id.size() == 64) && std::ranges::all_of(id, is_hex) &&
         id.find_first_not_of('0') != std::string_view::npos;
}

std::vector<std::string> blob_list(const DiffRequest& request, std::span<const DiffFile> files) {
  const auto* stash = std::get_if<DiffTarget::Stash>(&request.target.value);
  // A stash without a base gets Missing as its old side later on, so its old ids are not worth
  // fetching.
  const bool old_sides = !stash || stash->base.has_value();
  // In a worktree diff the new side comes from the file on disk, so its id is not collected.
  const bool new_sides = request.target.kind() != DiffTarget::Kind::Worktree;
  std::vector<std::string> ids;
  std::unordered_set<std::string_view> seen;
  auto take = [&](const std::optional<std::string>& id) {
    if (id && is_usable_object_id(*id) && !seen.contains(*id)) {
      ids.push_back(*id);
      // The view must point at the stored copy. Each file offers at most two ids, so the
      // reservation below is enough and ids does not reallocate.
      seen.insert(ids.back());
    }
  };
  ids.reserve(files.size() * 2);  // keeps the views of `seen` valid
  for (const DiffFile& file : files) {
    if (file.special) continue;
    if (old_sides && file.old_path) take(file.old_id);
    if (new_sides && file.new_path) take(file.new_id);
  }
  return ids;
}

ContentResults fetch_blobs(const std::filesystem::path& root, std::span<const std::string> ids,
                           const GitSettings& settings, const platform::CancelToken& cancel) {
  ContentResults results;
  if (ids.empty()) return results;
  // The first command asks only for name, type and size, so that the second can be limited to the
  // blobs in listed and given an output limit that fits them.
  GitCommand check = GitCommand::make(root, {"cat-file", "--batch-check=%(objectname) %(objecttype) %(objectsize)"})
                         .with_stdin(ids_input(ids));
  check.stdout_limit_override = batch_metadata_limit(ids.size());
  auto checked = run(settings, check, cancel);
  if (!checked) {
    mark_all(results, ids, content_error(checked.error()));
    return results;
  }
  auto metadata = read_batch_metadata(ids, checked->stdout_bytes);
  if (!metadata) {
    mark_all(results, ids, {ContentState::Error{std::string(metadata.error())}});
    return results;
  }
  // These ids get their state without contents being read. A later failure of the second command
  // leaves them alone, since it marks only the listed ids.
  for (auto& [id, state] : metadata->settled) results.insert_or_assign(std::move(id), std::move(state));
  if (metadata->listed.empty()) return results;

  std::vector<std::string> listed_ids;
  listed_ids.reserve(metadata->listed.size());
  for (const ListedBlob& blob : metadata->listed) listed_ids.push_back(blob.id);
  GitCommand batch = GitCommand::make(root, {"cat-file", "--batch"}).with_stdin(ids_input(listed_ids));
  batch.stdout_limit_override = batch_contents_limit(metadata->listed);
  auto fetched = run(settings, batch, cancel);
  if (!fetched) {
    mark_all(results, listed_ids, content_error(fetched.error()));
    return results;
  }
  auto contents = read_batch_contents(metadata->listed, fetched->stdout_bytes);
  if (!contents) {
    mark_all(results, listed_ids, {ContentState::Error{std::string(contents.error())}});
    return results;
  }
  for (std::size_t i = 0; i < listed_ids.size(); ++i) {
    // Results are paired by position, which relies on contents being in the order of listed with
    // one entry for each.
    results.insert_or_assign(listed_ids[i], ContentState{ContentState::Text{std::move((*contents)[i])}});
  }
  return results;
}

namespace {

ContentState content_error(const GitProcessError& error) {
  if (error.kind() == GitProcessError::Kind::Cancelled) return {ContentState::Error{"cancelled"}};
  return {ContentState::Error{error.display()}};
}

}  // namespace

ContentState show_object(const std::filesystem::path& root, std::string_view spec, const GitSettings& settings,
                         const platform::CancelToken& cancel) {
  // The end-of-options switch keeps a revision that begins with a dash from being read as an
  // option. Exit code 128 is accepted because Git ends that way when, for example, the path is not
  // in the revision; it is reported below as Missing, not as Error.
  GitCommand show = GitCommand::make(root, {"show", "--no-show-signature", "--end-of-options", spec})
                        .with_accepted_exit_codes({0, 128});
  // Lets output over the limit come back shortened, so that it can be reported as TooLarge.
  show.allow_stdout_truncation = true;
  auto shown = run(settings, show, cancel);
  if (!shown) return content_error(shown.error());
  if (shown->exit_code == 128) return {ContentState::Missing{}};
  if (shown->stdout_truncated || shown->stdout_bytes.size() > kContentLimit) {
    return {ContentState::TooLarge{kContentLimit}};
  }
  shown->stdout_bytes.shrink_to_fit();  // kept in the caches: no room for more
  return {ContentState::Text{std::make_shared<const std::string>(std::move(shown->stdout_bytes))}};
}

namespace {

// The batch's state for a usable id it holds without error, else show_object(spec).
ContentState content_for_side(const std::filesystem::path& root, const std::optional<std::string>& id,
                              std::string_view spec, const ContentResults& results, const GitSettings& settings,
                              const platform::CancelToken& cancel) {
  if (id && is_usable_object_id(*id)) {
    // An Error left by a failed batch is not final: the side is tried again by its spec. Missing
    // and TooLarge are taken as they are.
    if (auto found = results.find(*id); found != results.end() && found->second.kind() != ContentState::Kind::Error) {
      return found->second;
    }
  }
  return show_object(root, spec, settings, cancel);
}

}  // namespace

FileContents object_specs_for_file(const std::filesystem::path& root, const DiffRequest& request,
                                   const DiffFile& file, const ContentResults& results, const GitSettings& settings,
                                   const platform::CancelToken& cancel) {
  // A side without a path keeps Absent, as the old side of an added file does; Missing is for a
  // side that has a path but no content to be found.
  FileContents contents{{ContentState::Absent{}}, {ContentState::Absent{}}, file.id};
  if (file.special && (file.special->kind() == SpecialKind::Kind::Binary ||
                       file.special->kind() == SpecialKind::Kind::CombinedMerge)) {
    contents.old_side = {ContentState::UnavailableForTarget{}};
    contents.new_side = {ContentState::UnavailableForTarget{}};
    return contents;
  }
  auto side = [&](const std::optional<std::string>& id, const std::string& object_spec) {
    return content_for_side(root, id, object_spec, results, settings, cancel);
  };
  const DiffTarget& target = request.target;
  if (file.old_path) {
    const std::filesystem::path& path = *file.old_path;
    switch (target.kind()) {
      case DiffTarget::Kind::Worktree:
        // Stage 0 spelled out: ":1:x" would be stage 1 of "x", not the file "1:x".
        contents.old_side = side(file.old_id, spec(":0:", path));
        break;
      case DiffTarget::Kind::Index:
        contents.old_side = side(file.old_id, spec("HEAD:", path));
        break;
      case DiffTarget::Kind::Commit:
        // The caret names the first parent, so a file in commit X is compared with X^.
        contents.old_side = side(file.old_id, spec(std::get<DiffTarget::Commit>(target.value).revision + "^:", path));
        break;
      case DiffTarget::Kind::Range:
        contents.old_side = side(file.old_id, spec(std::get<DiffTarget::Range>(target.value).from + ":", path));
        break;
      case DiffTarget::Kind::Stash: {
        const auto& base = std::get<DiffTarget::Stash>(target.value).base;
        contents.old_side = base ? side(file.old_id, spec(*base + ":", path)) : ContentState{ContentState::Missing{}};
        break;
      }
    }
  }
  if (file.new_path) {
    const std::filesystem::path& path = *file.new_path;
    switch (target.kind()) {
      case DiffTarget::Kind::Worktree:
        // Read from disk at this moment, so the text can be newer than the diff.
        contents.new_side = worktree_side(root, path);
        break;
      case DiffTarget::Kind::Index:
        contents.new_side = side(file.new_id, spec(":0:", path));
        break;
      case DiffTarget::Kind::Commit:
        contents.new_side = side(file.new_id, spec(std::get<DiffTarget::Commit>(target.value).revision + ":", path));
        break;
      case DiffTarget::Kind::Range:
        contents.new_side = side(file.new_id, spec(std::get<DiffTarget::Range>(target.value).to + ":", path));
        break;
      case DiffTarget::Kind::Stash: {
        const std::string& revision = std::get<DiffTarget::Stash>(target.value).key.revision;
        contents.new_side = side(file.new_id, spec(revision + ":", path));
        // An untracked file is not in the stash commit but in its third parent.
        if (contents.new_side.kind() == ContentState::Kind::Missing) {
          // Goes straight to show_object, because a lookup by the same id could return the same
          // Missing again.
          contents.new_side = show_object(root, spec(revision + "^3:", path), settings, cancel);
        }
        break;
      }
    }
  }
  return contents;
}

std::vector<FileContents> file_contents(const std::filesystem::path& root, const DiffRequest& request,
                                        std::span<const DiffFile> files, const ContentResults& results,
                                        const GitSettings& settings, const platform::CancelToken& cancel) {
  std::vector<FileContents> contents;
  contents.reserve(files.size());
  for (const DiffFile& file : files) {
    // Sides looked up by spec start one Git process each, one after another, so the cost grows
    // with the number of such files.
    contents.push_back(object_specs_for_file(root, request, file, results, settings, cancel));
  }
  return contents;
}

}  // namespace ovix::git::diff
