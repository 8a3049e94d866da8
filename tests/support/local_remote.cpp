/*
 * Serves a bare repository to clones on the same machine and shapes how it answers. Slow and
 * throttled remotes replace the upload-pack command in the Git configuration, and the free
 * functions look for what a fetch leaves behind: temporary packs and running processes.
 */
#include "support/local_remote.hpp"

#include <filesystem>
#include <fstream>

#include "support/fake_program.hpp"
#include "support/process.hpp"

namespace ovix::test {

LocalRemote::LocalRemote() = default;

void LocalRemote::add_clone(GitRepo& clone, const std::string& name, const std::string& url, bool push) const {
  clone.sh("git remote add " + shell_quote(name) + " " + shell_quote(url));
  if (push) {
    clone.commit_file("base.txt", "base\n", "base");
    clone.sh("git push -q " + shell_quote(name) + " main");
  } else {
    // The fetch needs a main on the remote already, so an earlier clone must have pushed one.
    clone.sh("git fetch -q " + shell_quote(name) + " && git reset -q --hard " + shell_quote(name) + "/main");
  }
}

void LocalRemote::add_slow_remote(const GitRepo& clone, const std::string& name,
                                  const std::string& marker_seconds) const {
  // The progress goes to standard error because standard output carries the protocol. Git appends
  // the repository path to the command, so git-upload-pack must come last to receive it.
  const std::string pack =
      "printf \"Receiving objects:  45%% (450/1000)\\r\" >&2; sleep " + marker_seconds + "; git-upload-pack";
  clone.sh("git remote add " + shell_quote(name) + " " + shell_quote(file_url()) + " && git config remote." + name +
           ".uploadpack " + shell_quote(pack));
}

void LocalRemote::add_random_files(int count, int size) const {
  GitRepo seed;
  seed.sh("i=0; while [ $i -lt " + std::to_string(count) + " ]; do i=$((i+1)); head -c " + std::to_string(size) +
          " /dev/urandom > r$i; done");
  // The seed has a root commit of its own, and Git rejects it as a non-fast-forward when the
  // remote already has a main, so this must come before other pushes.
  seed.sh("git add . && git commit -q -m random && git push -q " + shell_quote(path()) + " HEAD:main");
}

void LocalRemote::add_throttled_remote(const GitRepo& clone, const std::string& name,
                                       const std::filesystem::path& home) const {
  const std::filesystem::path script = bare_.path() / "throttled-upload-pack";
  // The unnamed stream is closed at the end of this statement, so the script is complete before it
  // can run. Each read passes on at most 65536 bytes and then pauses 0.06 s, which caps the rate
  // at about 1.09 MB a second.
  std::ofstream(script) << "#!/bin/sh\n"
                           "git-upload-pack \"$1\" | perl -e '$| = 1; while (my $n = sysread(STDIN, my $b, 65536)) "
                           "{ syswrite(STDOUT, $b, $n); select(undef, undef, undef, 0.06) }'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string file = home.empty() ? "" : "--file " + shell_quote((home / ".gitconfig").string()) + " ";
  clone.sh("git remote add " + shell_quote(name) + " " + shell_quote(path()) + " && git config " + file + "remote." +
           name + ".uploadpack " + shell_quote(script.string()));
}

std::vector<std::string> temporary_packs(const GitRepo& repo) {
  std::vector<std::string> found;
  const std::filesystem::path folder = repo.path() / ".git" / "objects" / "pack";
  std::error_code ec;
  // With the error code, a missing pack folder gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("tmp_")) found.push_back(name);
  }
  return found;
}

std::vector<int> processes_with_argument(const std::string& argument) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    for (std::string word; std::getline(in, word, '\0');) {
      // Whole words are compared. A search for "29.731" finds `sleep 29.731` but not the shell
      // whose script is a single long word containing that number.
      if (word == argument) {
        const int pid = std::stoi(name);
        if (process_alive(pid)) found.push_back(pid);
        // Stopping at the first match keeps a process that repeats the argument from being listed
        // twice.
        break;
      }
    }
  }
  return found;
}

std::string rev_parse(const GitRepo& repo, const std::string& rev) {
  std::string id = repo.git("rev-parse " + shell_quote(rev));
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

}  // namespace ovix::test
