#pragma once
// Runs a program as a process of its own and measures it, for the
// benchmarks that time whole commands.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace fillfront {

struct Run {
  double seconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;  // mostly the system supplying fresh memory
  long peakKb = 0;           // of the process or the largest of its children
  int status = -1;
  bool timedOut = false;  // stopped after the time allowed
};

// args[0] is looked up on PATH when it holds no '/'.  Standard output goes
// to /dev/null, standard error too when quiet; standard input comes from
// stdinFile when given.  With timeoutSeconds above 0, a process still
// running after that long is killed with everything it started (its own
// process group) and the run is marked timedOut.
inline Run RunProcess(const std::vector<std::string>& args, const std::string& stdinFile,
                      bool quiet = false, double timeoutSeconds = 0) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (timeoutSeconds > 0) setpgid(0, 0);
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
  Run r;
  if (timeoutSeconds > 0) {
    // A descriptor of the process becomes readable when it ends, so the
    // wait costs no polling and delays nothing.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      const auto spent = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
      int ready;
      do {
        ready = poll(&p, 1, static_cast<int>(std::max(0.0, timeoutSeconds - spent()) * 1000) + 1);
      } while (ready < 0 || (ready == 0 && spent() < timeoutSeconds));
      if (ready == 0) {
        r.timedOut = true;
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
      }
      close(pidfd);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.peakKb = usage.ru_maxrss;
  r.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
  r.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
  r.status = WIFEXITED(status) && !r.timedOut ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace fillfront
