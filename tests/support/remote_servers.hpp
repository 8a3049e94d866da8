#pragma once

// Remotes that are not plain folders, served on this machine: smart HTTP on loopback behind
// Basic authentication, and an ssh stand-in first on PATH. Both end with their object.

#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace ovix::test {

// `git http-backend` behind a small python3 HTTP server on 127.0.0.1 (port chosen by the system)
// that answers 401 with a Basic challenge unless `user`:`password` arrives. Serves every bare
// repository under `root` (pushes enabled); stopped by its pid on destruction.
class HttpGitServer {
 public:
  HttpGitServer(const std::string& root, const std::string& user, const std::string& password);
  ~HttpGitServer();
  HttpGitServer(const HttpGitServer&) = delete;
  HttpGitServer& operator=(const HttpGitServer&) = delete;

  int port() const { return port_; }
  // "http://[userinfo@]127.0.0.1:PORT/<relative>"
  std::string url(const std::string& relative, const std::string& userinfo = {}) const;

 private:
  TempDir dir_;
  int pid_ = -1;
  int port_ = 0;
};

// An executable named `ssh` first on PATH for as long as the object lives. Git runs it as
// `ssh [options] fakehost COMMAND`; what it does is its mode: Hostkey prints "Host key
// verification failed." and Denied "git@fakehost: Permission denied (publickey).", both with
// status 255; Serve runs COMMAND here, so `ssh://fakehost/<absolute path>` reaches a local
// repository; Prompt asks ssh's host-key question on /dev/tty and serves after "yes" (status 255
// otherwise). `ssh -G` (Git asking which ssh this is) answers as OpenSSH does.
class FakeSsh {
 public:
  enum class Mode { Hostkey, Denied, Serve, Prompt };
  explicit FakeSsh(Mode mode);

  void set_mode(Mode mode) const;
  // Every command line it was given, one per line.
  std::string calls() const;

 private:
  TempDir dir_;
  ScopedEnv path_;
};

}  // namespace ovix::test
