#pragma once

// A bare repository as the remote of working clones, reached by path or by file:// URL, for
// fetch, pull and push against real Git without a network.

#include <string>
#include <vector>

#include "support/git_repo.hpp"

namespace ovix::test {

class LocalRemote {
 public:
  LocalRemote();

  const GitRepo& bare() const { return bare_; }
  std::string path() const { return bare_.path().string(); }
  std::string file_url() const { return "file://" + path(); }

  // A repository with one commit on main and this remote added as `name` at `url`, main pushed
  // when `push` (so later clones share its history).
  void add_clone(GitRepo& clone, const std::string& name, const std::string& url, bool push) const;

  // Configures remote `name` of `clone` to serve from this remote through an upload-pack that
  // prints one exact progress line ("Receiving objects:  45% (450/1000)" and a carriage return)
  // at once and then runs `sleep <marker_seconds>`; a number of seconds nothing else sleeps
  // ("29.731") lets a test find that process after a cancel.
  void add_slow_remote(const GitRepo& clone, const std::string& name, const std::string& marker_seconds) const;

  // Pushes to main a commit of `count` files of `size` random bytes each: incompressible, and
  // more objects than Git unpacks loose, so a fetch of it receives a pack.
  void add_random_files(int count, int size) const;

  // Configures remote `name` of `clone` to serve from this remote through an upload-pack whose
  // output is held to about a megabyte a second, so that a fetch of much data is still receiving
  // its pack (objects/pack/tmp_pack_*) for a while. With `home`, the upload-pack is set in the
  // `.gitconfig` there (the user's own, for a HOME the test gives ovix) rather than in the clone's,
  // whose upload-pack an untrusted ovix would hold back.
  void add_throttled_remote(const GitRepo& clone, const std::string& name,
                            const std::filesystem::path& home = {}) const;

 private:
  GitRepo bare_{"--bare"};
};

// The temporary files (tmp_*) in the pack folder of `repo`.
std::vector<std::string> temporary_packs(const GitRepo& repo);

// Processes (not zombies) whose command line has `argument` as one of its words.
std::vector<int> processes_with_argument(const std::string& argument);

// The id `rev` names in `repo`.
std::string rev_parse(const GitRepo& repo, const std::string& rev);

}  // namespace ovix::test
