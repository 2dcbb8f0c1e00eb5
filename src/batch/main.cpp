#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "BatchMain.h"

int main(int argc, char** argv) {
  // A file-size limit then makes a write fail with an error that the
  // command reports, instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  return fillfront::batch::BatchMain(args, std::cin, std::cout, std::cerr);
}
