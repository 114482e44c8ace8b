#include <csignal>

#include "driver/run.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit a write then fails and is reported, instead of the
  // signal ending the run between a temporary file and its rename.
  std::signal(SIGXFSZ, SIG_IGN);
  return RunGenerator(argc > 1 ? argv[1] : nullptr);
}
