#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "driver/heap_pages.h"
#include "driver/run.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit a write then fails and is reported, instead of the
  // signal ending the run between a temporary file and its rename.
  std::signal(SIGXFSZ, SIG_IGN);
  const char* const sample = argc > 1 ? argv[1] : nullptr;
  PrepareHeapFor(sample);
  const int status = RunGenerator(sample);
  // Everything is written and closed by now. The tables and the sample's tree
  // end with the process: freeing their millions of blocks one by one would
  // add a twentieth to the run on a large sample.
  std::fflush(nullptr);
  std::_Exit(status);
}
