#pragma once
// Runs a program as a process of its own and measures it, for the
// benchmarks that time whole commands.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace fillfront {

struct Run {
  double seconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;  // mostly the system supplying fresh memory
  long peakKb = 0;
  int status = -1;
};

// args[0] is looked up on PATH when it holds no '/'.  Standard output goes
// to /dev/null, standard error too when quiet; standard input comes from
// stdinFile when given.
inline Run RunProcess(const std::vector<std::string>& args, const std::string& stdinFile,
                      bool quiet = false) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!stdinFile.empty()) {
      const int fd = open(stdinFile.c_str(), O_RDONLY);
      dup2(fd, 0);
    }
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    if (quiet) dup2(devnull, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.peakKb = usage.ru_maxrss;
  r.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
  r.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace fillfront
