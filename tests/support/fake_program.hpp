#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ovix::test {

// Writes `content` to `dir`/`name` and makes it executable; returns its path.
std::filesystem::path write_executable(const TempDir& dir, const std::string& name, const std::string& content);

// Writes an executable /bin/sh script `name` into `dir` ("#!/bin/sh" is added before `body`) and
// returns its path. A fake Git receives `--no-optional-locks -C REPO ARGS...`, so the caller's
// first argument is $4.
std::filesystem::path write_script(const TempDir& dir, const std::string& name, const std::string& body);

// The absolute path of the real `git` in PATH, for fakes that hand most commands on to it.
std::string real_git();

// Whether a process with this id exists and is not a zombie.
bool process_alive(int pid);

// Waits up to `limit` for every listed process to be gone (killed processes need a moment to be
// torn down and reaped); returns those still alive.
std::vector<int> survivors(const std::vector<int>& pids, std::chrono::milliseconds limit = std::chrono::seconds(30));

// Reads whitespace-separated process ids from a file (missing file: none).
std::vector<int> read_pids(const std::filesystem::path& file);

// Waits up to `limit` for `file` to exist with content ending in a line feed.
bool wait_for_line(const std::filesystem::path& file, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace ovix::test
