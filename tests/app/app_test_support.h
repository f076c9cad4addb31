// Helpers for the app's tests: a temporary folder, file reading, and running the built `tailor`
// program (TAILOR_BINARY) as a child process with its exit code, stdout and stderr.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "scratch_folder.h"

namespace apptest {

using testsupport::ReadFile;
using testsupport::TempFolder;

inline void WriteFile(const std::filesystem::path& rFile, const std::string& rText) {
  std::ofstream out(rFile, std::ios::binary);
  out << rText;
}

inline std::vector<std::string> Lines(const std::string& rText) {
  std::vector<std::string> lines;
  std::istringstream in(rText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line of a trace file parsed as JSON (a line that does not parse fails the caller's test
// through the exception's message).
inline std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& rFile) {
  std::vector<nlohmann::json> lines;
  for (const std::string& line : Lines(ReadFile(rFile))) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

struct ProcessResult {
  int exitCode = -1;  // -1 when the child did not exit normally (a crash)
  std::string out;
  std::string err;
};

// Runs TAILOR_BINARY with rArguments; stdout and stderr go to files in rScratch so a chatty child
// cannot block on a full pipe. The child gets rEnvironment (NAME=VALUE) as its whole environment.
inline ProcessResult RunTailor(const std::vector<std::string>& rArguments, const std::filesystem::path& rScratch,
                               const std::vector<std::string>& rEnvironment = {"HOME=/nonexistent-home"}) {
  const std::filesystem::path outFile = rScratch / "stdout.txt";
  const std::filesystem::path errFile = rScratch / "stderr.txt";
  std::vector<std::string> argv = {TAILOR_BINARY};
  argv.insert(argv.end(), rArguments.begin(), rArguments.end());
  std::vector<char*> argvPointers;
  for (std::string& argument : argv) argvPointers.push_back(argument.data());
  argvPointers.push_back(nullptr);
  std::vector<std::string> environment = rEnvironment;
  std::vector<char*> environmentPointers;
  for (std::string& entry : environment) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);

  ProcessResult result;
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadFile(outFile);
  result.err = ReadFile(errFile);
  return result;
}

}  // namespace apptest
