// Running the real `tailor` under a virtual X screen (xvfb-run), for tests that look at the window's
// pictures, and reading a screenshot back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace apptest {

// The xvfb-run program on PATH, or empty.
inline std::filesystem::path FindXvfbRun() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / "xvfb-run";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Runs `xvfb-run -a tailor rArguments` with output in files in rScratch; the exit code (-1 on a crash),
// with stderr in rErr. xvfb-run keeps its own files in rScratch too (TMPDIR), so tests running side by
// side never share a folder to clean up. With several screens starting at once `-a` can pick a
// display another one takes a moment later; xvfb-run then fails before the game ever ran, and the
// run is tried again (at most three times).
inline int RunTailorOnVirtualScreen(const std::filesystem::path& rXvfbRun, const std::vector<std::string>& rArguments,
                                    const std::filesystem::path& rScratch, std::string& rErr) {
  std::vector<std::string> argv = {rXvfbRun.string(), "-a", "-s", "-screen 0 1280x1024x24", TAILOR_BINARY};
  argv.insert(argv.end(), rArguments.begin(), rArguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const char* path = std::getenv("PATH");
  // The software GL driver and the display libraries keep allocations for the process's life; under
  // the sanitiser build only memory errors, not those, fail the run.
  std::vector<std::string> environment = {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"), "HOME=" + rScratch.string(),
                                          "TMPDIR=" + rScratch.string(), "ASAN_OPTIONS=detect_leaks=0"};
  std::vector<char*> environmentPointers;
  for (std::string& entry : environment) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);
  const std::filesystem::path errFile = rScratch / "stderr.txt";
  const std::filesystem::path outFile = rScratch / "stdout.txt";
  int exitCode = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const pid_t child = fork();
    if (child == 0) {
      if (freopen(outFile.c_str(), "w", stdout) == nullptr || freopen(errFile.c_str(), "w", stderr) == nullptr) _exit(126);
      execve(pointers[0], pointers.data(), environmentPointers.data());
      _exit(127);
    }
    int status = 0;
    exitCode = -1;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    rErr = ReadFile(errFile);
    if (rErr.find("xvfb-run: error: Xvfb failed to start") == std::string::npos) break;
  }
  return exitCode;
}

}  // namespace apptest
