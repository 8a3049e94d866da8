// The least a terminal program can do for the staging row of scripts/bench-live: keys read raw,
// `git add` and then `git status` run one after the other (with the arguments ovix gives them in a
// repository nobody trusted, in the environment the script gives every floor), and a frame of the
// size ovix writes before and after them, each in one write. Against it, ovix's row shows what ovix adds to what the pseudo-terminal,
// the harness and the two Git runs cost anyway. Built by scripts/bench-live with the system's C
// compiler; `s` stages a.txt, `q` ends.
#define _GNU_SOURCE
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

// Runs Git in a session of its own with its standard output read to the end, as ovix does.
static int run(char *const argv[]) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_addclose(&files, out[0]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid;
  int failed = posix_spawnp(&pid, "git", &files, &attributes, argv, environ);
  close(out[1]);
  char buffer[65536];
  while (!failed && read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  int status = 0;
  if (!failed) waitpid(pid, &status, 0);
  return failed ? -1 : status;
}

// The title at the top left, padded with spaces to `size` bytes, in one write.
static void frame(const char *title, size_t size) {
  static char out[8192];
  size_t n = (size_t)snprintf(out, sizeof out, "\x1b[H%s", title);
  while (n < size && n < sizeof out) out[n++] = ' ';
  if (write(1, out, n) < 0) exit(1);
}

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  struct termios mode;
  if (tcgetattr(0, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(0, TCSANOW, &mode);
  }
  frame("\x1b[2J\x1b[H Changes \xc2\xb7 main  ", 3000);
  for (;;) {
    char key;
    if (read(0, &key, 1) != 1 || key == 'q') return 0;
    if (key != 's') continue;
    frame(" Changes \xc2\xb7 main \xe2\x86\xbb ", 3049);  // the refresh mark
    char *add[] = {"git", "--no-optional-locks", "-C", argv[1], "--literal-pathspecs", "add", "--", "a.txt", NULL};
    char *status[] = {"git", "--no-optional-locks", "-C", argv[1], "status", "--porcelain=v2", "-z",
                      "--untracked-files=all", "--renames", "--ignore-submodules=all", NULL};
    if (run(add) != 0 || run(status) != 0) return 1;
    frame(" Changes \xc2\xb7 main   ", 3451);
  }
}
