// The real ovix in tmux on a repository whose own Git configuration names programs: a
// file-system monitor hook and filter drivers run only once the user trusts the repository,
// while the user's own filters run all along.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxSession;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Scripts that write a line to a marker file of their own name each time they run, in `folder`
// of a fresh temporary folder.
class Markers {
 public:
  explicit Markers(std::string folder = ".") : folder_(std::move(folder)) {}

  // A hook or clean filter: the marker, then its input back unchanged.
  std::string script(const std::string& name) const {
    dir_.write(folder_ + "/" + name + ".sh", "#!/bin/sh\necho ran >> '" + marker(name).string() + "'\ncat\n");
    const fs::path path = fs::weakly_canonical(dir_.path() / folder_ / (name + ".sh"));
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  fs::path marker(const std::string& name) const { return dir_.path() / folder_ / name; }
  bool ran(const std::string& name) const { return fs::exists(marker(name)); }
  const test::TempDir& dir() const { return dir_; }

 private:
  test::TempDir dir_;
  std::string folder_;
};

// Two changed files, one for each filter driver the attributes select.
void filtered_changes(test::GitRepo& repo) {
  repo.commit_file(".gitattributes", "*.dat filter=mark\n*.pro filter=proc\n", "attributes");
  repo.commit_file("data.dat", "one\n", "data");
  repo.commit_file("x.pro", "one\n", "process");
  repo.sh("echo two >> data.dat && echo two >> x.pro");
}

class RepositoryProgramsInTmux : public testing::TestWithParam<bool> {};

TEST_P(RepositoryProgramsInTmux, RunOnlyOnceTheRepositoryIsTrusted) {
  const bool through_include = GetParam();
  test::GitRepo repo("-b main");
  filtered_changes(repo);
  Markers marks;
  const std::string fsmonitor = marks.script("fsmonitor");
  if (through_include) {
    marks.dir().write("included.cfg", "[core]\n\tfsmonitor = " + fsmonitor + "\n");
    const std::string git_dir = fs::canonical(repo.path() / ".git").string();
    repo.sh("git config 'includeIf.gitdir:" + git_dir + ".path' '" + (marks.dir().path() / "included.cfg").string() +
            "'");
  } else {
    repo.sh("git config core.fsmonitor '" + fsmonitor + "'");
  }
  repo.sh("git config filter.mark.clean '" + marks.script("clean") + "' && git config filter.proc.process '" +
          marks.script("process") + "'");

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 300;
  TmuxSession t(options);
  const std::string canonical = fs::canonical(repo.path()).string();
  ASSERT_TRUE(t.wait_for_screen(
      "UNTRUSTED · Git programs held back: core.fsmonitor, filter.mark.clean, filter.proc.process · t/Trust"))
      << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("Preview held back (t trusts): filter \"mark\" for \"data.dat\"")) << t.screen();
  t.send_keys({"j"});
  EXPECT_TRUE(t.wait_for_screen("Preview held back (t trusts): filter \"proc\" for \"x.pro\"")) << t.screen();
  t.send_keys({"r"});
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  for (const char* name : {"fsmonitor", "clean", "process"}) EXPECT_FALSE(marks.ran(name)) << name;

  test::trust_when_asked(t);
  EXPECT_FALSE(contains(t.screen(), "UNTRUSTED")) << t.screen();
  EXPECT_TRUE(contains(t.file("config.toml"), "\"" + canonical + "\"")) << t.file("config.toml");
  EXPECT_TRUE(t.wait_until([&] { return marks.ran("fsmonitor") && marks.ran("process"); })) << t.screen();
  t.send_keys({"k"});
  EXPECT_TRUE(t.wait_until([&] { return marks.ran("clean"); })) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return !contains(t.screen(), "Preview held back"); })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  test::quit_leaving_no_git(t, git);
}

INSTANTIATE_TEST_SUITE_P(FsmonitorSetDirectlyOrIncluded, RepositoryProgramsInTmux, testing::Values(false, true));

// The text of the 72 x 18 confirmation centred in a `width` x `height` screen, its rows run
// together without any blank: an item wrapped over rows reads whole.
std::string dialog_text(const std::string& screen, int width, int height) {
  const int left = (width - 72) / 2 + 1;
  const int top = (height - 18) / 2 + 1;
  std::string text;
  int y = 0;
  std::size_t start = 0;
  while (start <= screen.size()) {
    const std::size_t end = std::min(screen.find('\n', start), screen.size());
    if (y >= top && y < top + 15) {
      int column = -1;
      for (std::size_t i = start; i < end; ++i) {
        if ((static_cast<unsigned char>(screen[i]) & 0xC0) != 0x80) ++column;  // one cell per character
        if (column >= left && column < left + 70 && screen[i] != ' ') text += screen[i];
      }
    }
    ++y;
    start = end + 1;
  }
  return text;
}

struct QuestionCase {
  std::uint16_t width;
  const char* cancel;  // n, or Escape
};

class TrustQuestionInTmux : public testing::TestWithParam<QuestionCase> {};

TEST_P(TrustQuestionInTmux, ShowsEveryProgramWholeAndTrustsOnlyOnYes) {
  const auto [width, cancel] = GetParam();
  test::GitRepo repo("-b main");
  filtered_changes(repo);
  // A hook path longer than the status row leaves room for at either width.
  Markers marks("hooks-kept-in-a-folder-whose-name-runs-on/and-on-past-what-one-status-row-shows");
  const std::string fsmonitor = marks.script("fsmonitor");
  const std::string clean = marks.script("clean");
  const std::string process = marks.script("process");
  repo.sh("git config core.fsmonitor '" + fsmonitor + "' && git config filter.mark.clean '" + clean +
          "' && git config filter.proc.process '" + process + "'");

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = width;
  options.height = 30;
  TmuxSession t(options);
  const std::string canonical = fs::canonical(repo.path()).string();
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED \u00b7 Git programs held back")) << t.screen() << t.file("err");
  EXPECT_FALSE(contains(t.screen(), fsmonitor)) << "the status row cannot show it whole";
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  const std::string user_file = t.file("config.toml");

  // Asked, then refused: nothing written, nothing run. Each setting reads whole, key and value,
  // the last ones once the question is scrolled.
  t.send_keys({"t"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm repository trust ")) << t.screen();
  std::string question;  // every scroll position's text, down to the keys
  for (int scrolled = 0; scrolled < 12; ++scrolled) {
    const std::string shown = dialog_text(t.screen(), width, 30);
    question += shown + "|";
    if (contains(shown, "y/Entertrusts")) break;
    t.send_keys({"j"});
    ASSERT_TRUE(t.wait_until([&] { return dialog_text(t.screen(), width, 30) != shown; })) << t.screen();
  }
  for (const std::string& part :
       {"Trustexactcanonicalrepository:" + canonical, "repository:core.fsmonitor=\"" + fsmonitor + "\"",
        "repository:filter.mark.clean=\"" + clean + "\"", "repository:filter.proc.process=\"" + process + "\"",
        "Thepathisaddedtotrust.repositoriesin" + (t.dir() / "config.toml").string()}) {
    EXPECT_TRUE(contains(question, part)) << part << "\n" << question << "\n" << t.screen();
  }
  t.send_keys({cancel});
  ASSERT_TRUE(t.wait_until([&] { return !contains(t.screen(), " Confirm repository trust "); })) << t.screen();
  EXPECT_TRUE(contains(t.screen(), "UNTRUSTED")) << t.screen();
  t.send_keys({"r"});
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(t.file("config.toml"), user_file);
  for (const char* name : {"fsmonitor", "clean", "process"}) EXPECT_FALSE(marks.ran(name)) << name;

  // Asked again and confirmed: trusted, and Git runs the repository's programs.
  test::trust_when_asked(t);
  EXPECT_TRUE(contains(t.file("config.toml"), "\"" + canonical + "\"")) << t.file("config.toml");
  t.send_keys({"j"});
  EXPECT_TRUE(t.wait_until([&] { return marks.ran("process"); })) << t.screen();
  t.send_keys({"r"});
  EXPECT_TRUE(t.wait_until([&] { return marks.ran("fsmonitor"); })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  test::quit_leaving_no_git(t, git);
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, TrustQuestionInTmux,
                         testing::Values(QuestionCase{100, "n"}, QuestionCase{120, "Escape"}));

TEST(UsersFiltersInTmux, RunInAnUntrustedRepository) {
  test::GitRepo repo("-b main");
  repo.commit_file(".gitattributes", "*.g filter=users\n", "attributes");
  repo.commit_file("file.g", "one\n", "file");
  repo.sh("echo two >> file.g");
  Markers marks;
  repo.sh("git config core.fsmonitor '" + marks.script("fsmonitor") + "'");
  test::TempDir home;
  home.write(".gitconfig", "[filter \"users\"]\n\tclean = " + marks.script("users") + "\n");

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 300;
  options.environment.emplace_back("HOME", home.path().string());
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED · Git programs held back: core.fsmonitor · t/Trust")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_until([&] { return marks.ran("users"); })) << t.screen();
  EXPECT_FALSE(contains(t.screen(), "Preview held back")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_FALSE(marks.ran("fsmonitor"));
  test::quit_leaving_no_git(t, git);
}

// Signature verifiers run for no read, trusted or not; a submodule's own monitor hook and clean
// filter are held back with the superproject's; the reads a fetch makes before it starts are
// held back like every other read.

// Gives the commit `ref` names a signature header of `kind` ("PGP" or "SSH") and points `ref`
// at the rewritten commit.
void sign(const test::GitRepo& repo, const std::string& ref, const std::string& kind) {
  repo.sh("git cat-file commit " + ref + " | sed '/^committer /a gpgsig -----BEGIN " + kind +
          " SIGNATURE-----\\n  AAAA\\n  -----END " + kind + " SIGNATURE-----' > signed && git update-ref " + ref +
          " $(git hash-object -t commit -w signed) && rm signed");
}

// The subcommand of a call ovix made: the first argument after the repository path that is no
// option and no value of `-c`.
std::string subcommand(const std::vector<std::string>& args) {
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "-c") {
      ++i;
    } else if (!args[i].starts_with("-")) {
      return args[i];
    }
  }
  return "";
}

TEST(SignatureVerifiersInTmux, RunForNoReadOnAnyTab) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "first");
  sign(repo, "refs/heads/main", "PGP");
  repo.sh("git reset -q --hard main && git tag v1 && git branch side");
  repo.sh("echo two >> a.txt && git stash -q");
  sign(repo, "refs/stash", "SSH");
  Markers marks;
  repo.sh("git config gpg.program '" + marks.script("gpg") + "' && git config gpg.ssh.program '" + marks.script("ssh") +
          "' && git config gpg.x509.program '" + marks.script("x509") + "' && git config log.showSignature true");
  // An SSH signature is checked only against a list of allowed signers.
  marks.dir().write("allowed", "");
  repo.sh("git config gpg.ssh.allowedSignersFile '" + (marks.dir().path() / "allowed").string() + "'");
  // The fixture shows the fault: a plain read runs the verifiers.
  repo.sh("git stash list >/dev/null 2>&1 && git log -1 main >/dev/null 2>&1");
  ASSERT_TRUE(marks.ran("gpg") && marks.ran("ssh"));
  fs::remove(marks.marker("gpg"));
  fs::remove(marks.marker("ssh"));

  const test::GitPids git;
  TmuxSession t(test::options_at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  // History, Branches, Tags, Remotes and Stashes, each with its preview.
  for (const char* shown : {"first", "side", "v1", "Remotes", "stash@{0}"}) {
    t.send_keys({"Tab"});
    EXPECT_TRUE(t.wait_for_screen(shown)) << shown << "\n" << t.screen();
    ASSERT_TRUE(test::wait_for_git_to_settle(git));
  }
  t.send_keys({"r"});
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  for (const char* name : {"gpg", "ssh", "x509"}) EXPECT_FALSE(marks.ran(name)) << name;

  // Every read that could verify a signature said not to.
  std::vector<std::string> seen;
  for (const auto& call : git.calls()) {
    const std::string sub = subcommand(call);
    const bool reads_commits = sub == "log" || sub == "show" || sub == "reflog" || sub == "whatchanged" ||
                               (sub == "stash" && std::ranges::find(call, "show") == call.end());
    if (!reads_commits) continue;
    seen.push_back(sub + (std::ranges::find(call, "--stdin") != call.end() ? " --stdin" : ""));
    EXPECT_NE(std::ranges::find(call, "--no-show-signature"), call.end()) << testing::PrintToString(call);
  }
  for (const char* read : {"log", "log --stdin", "show", "stash"}) {
    EXPECT_NE(std::ranges::find(seen, read), seen.end()) << read << " " << testing::PrintToString(seen);
  }
  test::quit_leaving_no_git(t, git);
}

// A superproject whose submodule `sub` names a monitor hook and a clean filter in its own
// configuration (.git/modules/sub/config), with a changed file the filter applies to.
struct SubmoduleWithPrograms {
  SubmoduleWithPrograms() {
    source.commit_file(".gitattributes", "*.cln filter=scln\n", "attributes");
    source.commit_file("f.cln", "one\n", "file");
    super.commit_file("top.txt", "top\n", "top");
    super.sh("git -c protocol.file.allow=always submodule -q add '" + source.path().string() +
             "' sub && git commit -qm sub");
    super.sh("git config -f .git/modules/sub/config core.fsmonitor '" + fsmonitor +
             "' && git config -f .git/modules/sub/config filter.scln.clean '" + clean + "'");
    super.sh("echo two >> sub/f.cln && touch -d '2020-01-01' sub/f.cln");
  }

  test::GitRepo source{"-b main"};
  test::GitRepo super{"-b main"};
  Markers marks;
  std::string fsmonitor = marks.script("fsmonitor");
  std::string clean = marks.script("clean");
};

TEST(SubmoduleProgramsInTmux, RunOnlyOnceTheSuperprojectIsTrusted) {
  SubmoduleWithPrograms repo;
  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.super.path(), git);
  options.width = 300;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(
      "UNTRUSTED · Git programs held back: submodule \"sub\": core.fsmonitor, filter.scln.clean · t/Trust"))
      << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("sub")) << t.screen();
  for (int tab = 0; tab < 6; ++tab) {
    t.send_keys({"Tab"});
    ASSERT_TRUE(test::wait_for_git_to_settle(git));
  }
  t.send_keys({"r"});
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  for (const char* name : {"fsmonitor", "clean"}) EXPECT_FALSE(repo.marks.ran(name)) << name;

  test::trust_when_asked(t);
  EXPECT_FALSE(contains(t.screen(), "UNTRUSTED")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return repo.marks.ran("fsmonitor"); })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  test::quit_leaving_no_git(t, git);
}

TEST(HeldBackReadsInTmux, AFetchChecksHeadWithTheRepositorysProgramsHeldBack) {
  test::LocalRemote origin;
  test::GitRepo repo;
  origin.add_clone(repo, "origin", origin.path(), true);
  repo.sh("echo change >> base.txt");
  // The hook writes down which Git ran it: the fetch itself runs as configured and reads the
  // index, so it may; no read may.
  test::TempDir marks;
  const fs::path marker = marks.path() / "fsmonitor";
  marks.write("fsmonitor.sh", "#!/bin/sh\ntr '\\0' ' ' < /proc/$PPID/cmdline >> '" + marker.string() +
                                  "'\necho >> '" + marker.string() + "'\n");
  fs::permissions(marks.path() / "fsmonitor.sh", fs::perms::owner_all);
  repo.sh("git config core.fsmonitor '" + (marks.path() / "fsmonitor.sh").string() + "'");

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 300;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED · Git programs held back")) << t.screen() << t.file("err");
  t.send_keys({"Tab", "Tab", "Tab", "Tab"});
  ASSERT_TRUE(t.wait_for_screen("origin")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · fetch · origin")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  const std::string ran = fs::exists(marker) ? marks.read("fsmonitor") : "";
  for (std::size_t at = 0; at < ran.size();) {
    const std::size_t end = ran.find('\n', at);
    const std::string line = ran.substr(at, end - at);
    EXPECT_NE(line.find(" fetch "), std::string::npos) << line;
    at = end == std::string::npos ? ran.size() : end + 1;
  }
  // The fetch's HEAD check was a status, and it ran.
  const auto calls = git.calls();
  EXPECT_TRUE(std::ranges::any_of(calls, [](const auto& call) {
    return subcommand(call) == "status" && std::ranges::find(call, "--untracked-files=no") != call.end();
  }));
  test::quit_leaving_no_git(t, git);
}

// A repository's process command for the driver the user's own Git LFS names: the question shows
// the repository's whole command, escaped, and not the user's, which is not held back.
TEST(HeldBackFilterCommandInTmux, TheQuestionShowsTheWholeCommand) {
  test::GitRepo repo("-b main");
  repo.commit_file(".gitattributes", "*.bin filter=lfs\n", "attributes");
  repo.commit_file("a.bin", "one\n", "file");
  repo.sh("echo two >> a.bin");
  Markers marks;
  test::TempDir home;
  home.write(".gitconfig", "[filter \"lfs\"]\n\tclean = " + marks.script("users") + "\n");
  const std::string marker = marks.marker("lfs").string();
  repo.sh("git config filter.lfs.process " + test::shell_quote("sh -c 'echo ran >> " + marker + "; cat'"));

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.height = 30;
  options.environment.emplace_back("HOME", home.path().string());
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED · Git programs held back: filter.lfs.process · t/Trust"))
      << t.screen() << t.file("err");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"t"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm repository trust ")) << t.screen();
  const std::string question = dialog_text(t.screen(), 120, 30);
  EXPECT_TRUE(contains(question, "repository:filter.lfs.process=\"sh-c\\'echoran>>" + marker + ";cat\\'\""))
      << question << "\n"
      << t.screen();
  EXPECT_FALSE(contains(question, "filter.lfs.clean")) << question;
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_until([&] { return !contains(t.screen(), " Confirm repository trust "); })) << t.screen();
  t.send_keys({"r"});
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_FALSE(marks.ran("lfs"));
  test::quit_leaving_no_git(t, git);
}

// A script that appends `name` to `log`, then runs `then`.
std::string transport_script(const test::TempDir& dir, const std::string& name, const fs::path& log,
                             const std::string& then) {
  dir.write(name + ".sh", "#!/bin/sh\necho " + name + " >> '" + log.string() + "'\n" + then + "\n");
  fs::permissions(dir.path() / (name + ".sh"), fs::perms::owner_all);
  return (dir.path() / (name + ".sh")).string();
}

// What the scripts of `dir` wrote to its log "ran".
std::string read_log(const test::TempDir& dir) { return dir.read_if_present("ran"); }

// A remote through the ext transport, which the repository allows: a fetch is refused before
// trust, in words that say how to allow it, and runs the remote's program once trusted.
TEST(HeldBackTransportsInTmux, AnExtRemoteIsRefusedUntilTrusted) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "a\n", "first");
  test::TempDir marks;
  const fs::path log = marks.path() / "ran";
  const std::string ext = transport_script(marks, "ext", log, "exit 1");
  repo.sh("git remote add origin " + test::shell_quote("ext::" + ext + " %S") +
          " && git config protocol.ext.allow always");

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 200;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("UNTRUSTED · Git programs held back: protocol.ext.allow, remote.origin.url · t/Trust"))
      << t.screen() << t.file("err");
  ASSERT_TRUE(test::press_until(t, "f", " Synchronization failed ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Message: Fetch refused: the remote uses the ext transport,")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("to allow it.")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(read_log(marks), "");

  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_until([&] { return !contains(t.screen(), " Synchronization failed "); })) << t.screen();
  test::trust_when_asked(t);
  ASSERT_TRUE(test::press_until(t, "f", " Synchronization failed ")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return read_log(marks) == "ext\n"; })) << read_log(marks) << t.screen();
  EXPECT_FALSE(contains(t.screen(), "Fetch refused")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"Escape"});
  test::quit_leaving_no_git(t, git);
}

// The repository's upload-pack and receive-pack commands, on a local bare remote: a fetch and a
// push succeed without them before trust, and run them once trusted.
TEST(HeldBackTransportsInTmux, UploadAndReceivePackRunOnlyOnceTrusted) {
  test::LocalRemote origin;
  test::GitRepo repo("-b main");
  origin.add_clone(repo, "origin", origin.path(), true);
  repo.sh("git branch -q -u origin/main");
  test::TempDir marks;
  const fs::path log = marks.path() / "ran";
  repo.sh("git config remote.origin.uploadpack '" +
          transport_script(marks, "upload", log, "exec git-upload-pack \"$@\"") +
          "' && git config remote.origin.receivepack '" +
          transport_script(marks, "receive", log, "exec git-receive-pack \"$@\"") + "'");

  const test::GitPids git;
  test::TmuxOptions options = test::options_at(repo.path(), git);
  options.width = 200;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(
      "UNTRUSTED · Git programs held back: remote.origin.uploadpack, remote.origin.receivepack · t/Trust"))
      << t.screen() << t.file("err");
  const auto push = [&](const std::string& file) {
    const std::string id = repo.commit_file(file, "x\n", file);
    t.send_keys({"r"});
    ASSERT_TRUE(test::press_until(t, "P", "Source: main @ " + id.substr(0, 7))) << t.screen();
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for_screen("SUCCESS · push selected destination · origin")) << t.screen() << t.file("err");
    EXPECT_EQ(test::rev_parse(origin.bare(), "main"), id);
  };
  ASSERT_TRUE(test::press_until(t, "f", "SUCCESS · fetch · origin")) << t.screen() << t.file("err");
  push("b.txt");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(read_log(marks), "");

  test::trust_when_asked(t);
  ASSERT_TRUE(test::press_until(t, "f", "SUCCESS · fetch · origin")) << t.screen();
  push("c.txt");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  EXPECT_EQ(read_log(marks), "upload\nreceive\n");
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
