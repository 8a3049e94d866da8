#include "support/remote_servers.hpp"

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>

#include "support/fake_program.hpp"
#include "support/process.hpp"

namespace ovix::test {
namespace {

// Reads the request (by Content-Length, or chunk by chunk), runs the CGI and relays its answer.
// Threaded, so that Git's parallel requests of one push do not wait on each other.
constexpr const char* kServer = R"PY(
import base64, http.server, os, subprocess, sys

root, user, password = sys.argv[1:4]
expected = "Basic " + base64.b64encode((user + ":" + password).encode()).decode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.serve()

    def do_POST(self):
        self.serve()

    def body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def serve(self):
        if self.headers.get("Authorization") != expected:
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="git"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        path, _, query = self.path.partition("?")
        data = self.body()
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "GIT_PROJECT_ROOT": root,
            "GIT_HTTP_EXPORT_ALL": "1",
            "GIT_CONFIG_NOSYSTEM": "1",
            "HOME": os.environ.get("HOME", "/"),
            "REMOTE_USER": user,
            "REMOTE_ADDR": "127.0.0.1",
            "PATH_INFO": path,
            "QUERY_STRING": query,
            "REQUEST_METHOD": self.command,
            "CONTENT_TYPE": self.headers.get("Content-Type", ""),
            "CONTENT_LENGTH": str(len(data)),
        }
        if self.headers.get("Content-Encoding"):
            env["HTTP_CONTENT_ENCODING"] = self.headers["Content-Encoding"]
        out = subprocess.run(["git", "http-backend"], input=data, env=env, capture_output=True).stdout
        head, separator, payload = out.partition(b"\r\n\r\n")
        if not separator:
            head, _, payload = out.partition(b"\n\n")
        status, headers = 200, []
        for line in head.decode("latin-1").splitlines():
            name, _, value = line.partition(":")
            if name.lower() == "status":
                status = int(value.split()[0])
            elif name:
                headers.append((name, value.strip()))
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// Finds its files through $0, and reads the mode on every run, so a change applies from the next
// call on. The command line is logged first, which puts `-G` queries and refused connections in
// the log too. The prompt uses /dev/tty because standard input and output carry Git's protocol.
// `serve` matches no case and falls through; the empty `for` loop leaves the last argument, the
// remote command, in $last.
constexpr const char* kSsh = R"SH(
here=$(dirname "$0")
printf '%s\n' "$*" >> "$here/calls"
if [ "$1" = "-G" ]; then exit 0; fi
case $(cat "$here/mode") in
  hostkey) echo "Host key verification failed." >&2; exit 255;;
  denied) echo "git@fakehost: Permission denied (publickey)." >&2; exit 255;;
  prompt)
    printf 'Are you sure you want to continue connecting (yes/no/[fingerprint])? ' > /dev/tty
    read answer < /dev/tty
    [ "$answer" = yes ] || exit 255;;
esac
for last; do :; done
exec /bin/sh -c "$last"
)SH";

// The newline ends the line in the mode file; the script's $(cat) strips it again before matching.
const char* mode_word(FakeSsh::Mode mode) {
  switch (mode) {
    case FakeSsh::Mode::Hostkey:
      return "hostkey\n";
    case FakeSsh::Mode::Denied:
      return "denied\n";
    case FakeSsh::Mode::Serve:
      return "serve\n";
    case FakeSsh::Mode::Prompt:
      return "prompt\n";
  }
  return "serve\n";
}

}  // namespace

HttpGitServer::HttpGitServer(const std::string& root, const std::string& user, const std::string& password) {
  dir_.write("server.py", kServer);
  // All three streams of the background server are redirected: `sh` waits for the end of its
  // output pipes, so a server still holding them would keep this call from returning. What remains
  // on standard output is the pid from $!. The relative file names land in `dir_`, the shell's
  // working directory.
  const std::string started = sh(
      dir_.path(), "python3 server.py " + shell_quote(root) + " " + shell_quote(user) + " " + shell_quote(password) +
                       " > port 2> server.err < /dev/null & echo $!");
  pid_ = std::stoi(started);
  // The server prints its port only after binding, so a line in this file means that connections
  // can be made. The text from `server.err` goes into the exception when none arrives within 60
  // seconds.
  if (!wait_for_line(dir_ / "port", std::chrono::seconds(60))) {
    throw std::runtime_error("the HTTP server did not start: " + dir_.read("server.err"));
  }
  port_ = std::stoi(dir_.read("port"));
}

HttpGitServer::~HttpGitServer() {
  // A pid of -1 would make kill signal every process it may reach, so only a real pid gets
  // through.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    survivors({pid_});
  }
}

std::string HttpGitServer::url(const std::string& relative, const std::string& userinfo) const {
  // The "@" is added only with a userinfo: "bob" gives "bob@" before the host, and an empty one
  // gives nothing.
  return "http://" + (userinfo.empty() ? std::string() : userinfo + "@") + "127.0.0.1:" + std::to_string(port_) + "/" +
         relative;
}

// `dir_` is declared before `path_`, so the directory's path is known here, and on destruction
// PATH is restored before `dir_` goes. The old PATH follows the directory, so the script and Git
// still find other programs.
FakeSsh::FakeSsh(Mode mode)
    : path_("PATH", (dir_.path().string() + ":" + (::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin"))) {
  write_script(dir_, "ssh", kSsh);
  set_mode(mode);
}

void FakeSsh::set_mode(Mode mode) const { dir_.write("mode", mode_word(mode)); }

// The log does not exist until the first run, which reads as no calls.
std::string FakeSsh::calls() const {
  return std::filesystem::exists(dir_ / "calls") ? dir_.read("calls") : std::string();
}

}  // namespace ovix::test
